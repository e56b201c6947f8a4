/*
 * Provides the statements that set up a case-insensitive collation and the SQL and PL/pgSQL
 * functions through which the server computes expressions as the program does. Dates are doubles
 * counting days from 1899-12-30, currency is held in ten-thousandths, and "now" comes from a
 * custom setting when one is set. Each statement is CREATE OR REPLACE or IF NOT EXISTS, so the
 * list can run again over an existing schema. SQL-language bodies call only functions created
 * before them, since the server checks those bodies at creation; keep that order when moving
 * entries.
 */
#include "database/ServerFunctions.h"

// Worked values. jet_ts(-1.25) truncates to day -1 (1899-12-29) and adds abs(-0.25) of a day,
// giving 06:00. jet_days maps that back to -1 - 0.25 = -1.25. jet_like turns 'A*#' into the regex
// '^a.*[0-9]$' after both sides are lowercased under ICU; a '[' with no ']' raises 'Invalid
// pattern string.' jet_fmtnumber(1234.5, '#,##0.00') counts one integer zero and two decimal
// zeros, rounds to '1234.50', groups to '1,234' and returns '1,234.50'.
QStringList serverFunctionDdl() {
    // More traced cases. jet_text(v, 'C') divides by 10000 before trimming zeros. jet_dateserial
    // maps years 0-29 to the 2000s and 30-99 to the 1900s, so (24, 14, 1) gives 2025-02-01.
    // tavrin_utf16_length adds one for each character past U+FFFF, so such a character alone
    // counts 2. jet_left, jet_right and jet_mid raise an error on negative lengths and clamp large
    // ones. The line functions multiply in numeric through jet_single, and round(..., -2) keeps
    // the result to whole cents in ten-thousandths.
    return {
        QStringLiteral(
            "CREATE COLLATION IF NOT EXISTS nocase (provider = icu, locale = 'und-u-ks-level2', "
            "deterministic = false)"),
        // Days since 1899-12-30 and back: the fraction is the time of day, also before it.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_ts(d double precision) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT timestamp '1899-12-30' + trunc(d) * interval '1 day'
 + round(abs(d - trunc(d)) * 86400000) * interval '1 millisecond' $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_days(t timestamp) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN t::date < date '1899-12-30'
 THEN (t::date - date '1899-12-30') - extract(epoch FROM t::time) / 86400.0
 ELSE (t::date - date '1899-12-30') + extract(epoch FROM t::time) / 86400.0 END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_numtext(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN v = trunc(v) AND abs(v) < 1e15
 THEN trunc(v)::bigint::text ELSE v::text END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_like(t text, p text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE r text COLLATE "C" := '^'; q text COLLATE "C" := p; i int := 1; c text COLLATE "C";
  close int; body text COLLATE "C"; lt text COLLATE "C";
BEGIN
  IF t IS NULL OR p IS NULL THEN RETURN NULL; END IF;
  WHILE i <= length(q) LOOP
    c := substr(q, i, 1);
    IF c = '*' THEN r := r || '.*';
    ELSIF c = '?' THEN r := r || '.';
    ELSIF c = '#' THEN r := r || '[0-9]';
    ELSIF c = '[' THEN
      close := strpos(substr(q, i + 1), ']');
      IF close = 0 THEN RAISE EXCEPTION 'Invalid pattern string.'; END IF;
      body := substr(q, i + 1, close - 1);
      i := i + close;
      IF body <> '' THEN
        IF left(body, 1) = '!' AND length(body) > 1 THEN
          r := r || '[^' || regexp_replace(substr(body, 2), '([\\\]\[^])', '\\\1', 'g') || ']';
        ELSE
          r := r || '[' || regexp_replace(body, '([\\\]\[^])', '\\\1', 'g') || ']';
        END IF;
      END IF;
    ELSE r := r || regexp_replace(c, '([.^$|()\\+{}\[\]])', '\\\1', 'g');
    END IF;
    i := i + 1;
  END LOOP;
  -- Folded with Unicode's rules, matched byte by byte.
  lt := lower(t COLLATE "und-x-icu");
  r := lower((r || '$') COLLATE "und-x-icu");
  RETURN lt ~ r;
EXCEPTION WHEN invalid_regular_expression THEN
  RAISE EXCEPTION 'Invalid pattern string.';
END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_text(v text, k text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT v $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_text(v double precision, k text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT CASE upper(left(k, 1))
 WHEN 'C' THEN rtrim(rtrim(to_char(round(v) / 10000.0, 'FM999999999999990.0000'), '0'), '.')
 WHEN 'D' THEN CASE WHEN v = trunc(v) THEN to_char(jet_ts(v), 'DD/MM/YYYY')
   WHEN trunc(v) = 0 THEN to_char(jet_ts(v), 'FMHH12:MI:SS AM')
   ELSE to_char(jet_ts(v), 'DD/MM/YYYY FMHH12:MI:SS AM') END
 ELSE jet_numtext(v) END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_text(v bigint, k text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN upper(left(k, 1)) IN ('C', 'D')
 THEN jet_text(v::double precision, k) ELSE v::text END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_concat(a text, b text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN a IS NULL AND b IS NULL THEN NULL
 ELSE coalesce(a, '') || coalesce(b, '') END $$)"),
        // Format: a date through d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss AM/PM A/P q w
        // ww, "quoted" and \escaped literals (m right after h is minutes).
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_fmtdate(t timestamp, fmt text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE f text COLLATE "C" := fmt; n int := length(fmt); i int := 1; o text := '';
  c text COLLATE "C"; lc text COLLATE "C"; len int; close int; after_hour boolean := false;
  twelve boolean; hr int; v int; lit text;
  months text[] := ARRAY['January', 'February', 'March', 'April', 'May', 'June', 'July',
                         'August', 'September', 'October', 'November', 'December'];
  days text[] := ARRAY['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday'];
BEGIN
  twelve := strpos(lower(f), 'am/pm') > 0 OR strpos(lower(f), 'a/p') > 0;
  WHILE i <= n LOOP
    c := substr(f, i, 1);
    lc := lower(c);
    IF c = '"' THEN
      close := strpos(substr(f, i + 1), '"');
      IF close = 0 THEN o := o || substr(f, i + 1); i := n + 1;
      ELSE o := o || substr(f, i + 1, close - 1); i := i + close + 1; END IF;
      CONTINUE;
    END IF;
    IF c = '\' AND i < n THEN o := o || substr(f, i + 1, 1); i := i + 2; CONTINUE; END IF;
    IF lower(substr(f, i, 5)) = 'am/pm' OR lower(substr(f, i, 3)) = 'a/p' THEN
      len := CASE WHEN lower(substr(f, i, 5)) = 'am/pm' THEN 5 ELSE 3 END;
      lit := CASE WHEN extract(hour FROM t) < 12 THEN CASE WHEN len = 5 THEN 'AM' ELSE 'A' END
                  ELSE CASE WHEN len = 5 THEN 'PM' ELSE 'P' END END;
      IF c <> upper(c) THEN lit := lower(lit); END IF;
      o := o || lit;
      i := i + len;
      CONTINUE;
    END IF;
    len := 0;
    WHILE i + len <= n AND lower(substr(f, i + len, 1)) = lc LOOP len := len + 1; END LOOP;
    IF lc = 'd' THEN
      o := o || CASE len WHEN 1 THEN extract(day FROM t)::int::text WHEN 2 THEN to_char(t, 'DD')
                 WHEN 3 THEN left(days[extract(isodow FROM t)::int], 3)
                 ELSE days[extract(isodow FROM t)::int] END;
      i := i + least(len, 4);
    ELSIF lc = 'm' AND after_hour AND len <= 2 THEN
      o := o || CASE len WHEN 1 THEN extract(minute FROM t)::int::text ELSE to_char(t, 'MI') END;
      i := i + len;
    ELSIF lc = 'm' THEN
      o := o || CASE len WHEN 1 THEN extract(month FROM t)::int::text WHEN 2 THEN to_char(t, 'MM')
                 WHEN 3 THEN left(months[extract(month FROM t)::int], 3)
                 ELSE months[extract(month FROM t)::int] END;
      i := i + least(len, 4);
    ELSIF lc = 'y' THEN
      IF len >= 4 THEN o := o || lpad(extract(year FROM t)::int::text, 4, '0'); i := i + 4;
      ELSIF len >= 2 THEN o := o || lpad((extract(year FROM t)::int % 100)::text, 2, '0'); i := i + 2;
      ELSE o := o || extract(doy FROM t)::int::text; i := i + 1; END IF;
    ELSIF lc = 'h' THEN
      hr := extract(hour FROM t)::int;
      IF twelve THEN hr := hr % 12; IF hr = 0 THEN hr := 12; END IF; END IF;
      o := o || CASE WHEN len = 1 THEN hr::text ELSE lpad(hr::text, 2, '0') END;
      i := i + least(len, 2);
      after_hour := true;
      CONTINUE;
    ELSIF lc = 'n' OR lc = 's' THEN
      v := CASE WHEN lc = 'n' THEN extract(minute FROM t)::int ELSE floor(extract(second FROM t))::int END;
      o := o || CASE WHEN len = 1 THEN v::text ELSE lpad(v::text, 2, '0') END;
      i := i + least(len, 2);
    ELSIF lc = 'q' THEN
      o := o || extract(quarter FROM t)::int::text; i := i + 1;
    ELSIF lc = 'w' THEN
      IF len >= 2 THEN o := o || extract(week FROM t)::int::text; i := i + 2;
      ELSE o := o || (extract(dow FROM t)::int + 1)::text; i := i + 1; END IF;
    ELSE
      o := o || c; i := i + 1;
      CONTINUE;
    END IF;
    after_hour := false;
  END LOOP;
  RETURN o;
END $$)"),
        // Format: a number through sections "positive;negative;zero", 0 and # digits, '.'
        // decimals, ',' grouping, '%' percent; other characters and "quoted" text literal.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_fmtnumber(val double precision, fmt text)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE f text COLLATE "C" := fmt; sections text[] := '{}'; cur text COLLATE "C" := '';
  quoted boolean := false; c text COLLATE "C"; section text COLLATE "C"; sign boolean;
  v double precision := val; prefix text := ''; suffix text := ''; int_zeros int := 0;
  dec_zeros int := 0; dec_hashes int := 0; grouping boolean := false; in_dec boolean := false;
  seen boolean := false; percent boolean := false; i int; close int; lit text; decimals int;
  rounded double precision; digits text; int_part text; dec_part text; body text;
BEGIN
  FOR i IN 1 .. coalesce(length(f), 0) LOOP
    c := substr(f, i, 1);
    IF c = '"' THEN quoted := NOT quoted; END IF;
    IF c = ';' AND NOT quoted THEN sections := sections || cur; cur := '';
    ELSE cur := cur || c; END IF;
  END LOOP;
  sections := sections || cur;
  section := sections[1];
  sign := v < 0;
  IF v < 0 AND array_length(sections, 1) > 1 AND sections[2] <> '' THEN
    section := sections[2]; sign := false; v := -v;
  ELSIF v = 0 AND array_length(sections, 1) > 2 AND sections[3] <> '' THEN
    section := sections[3];
  END IF;
  v := abs(v);
  i := 1;
  WHILE i <= length(section) LOOP
    c := substr(section, i, 1);
    lit := NULL;
    IF c = '"' THEN
      close := strpos(substr(section, i + 1), '"');
      IF close = 0 THEN lit := substr(section, i + 1); i := length(section);
      ELSE lit := substr(section, i + 1, close - 1); i := i + close; END IF;
    ELSIF c = '\' AND i < length(section) THEN
      i := i + 1; lit := substr(section, i, 1);
    ELSIF c = '0' OR c = '#' THEN
      seen := true;
      IF suffix = '' THEN
        IF in_dec THEN
          IF c = '0' AND dec_hashes = 0 THEN dec_zeros := dec_zeros + 1;
          ELSE dec_hashes := dec_hashes + 1; END IF;
        ELSIF c = '0' THEN int_zeros := int_zeros + 1; END IF;
      END IF;
    ELSIF c = '.' AND suffix = '' THEN
      in_dec := true; seen := true;
    ELSIF c = ',' AND seen AND suffix = '' AND NOT in_dec THEN
      grouping := true;
    ELSE
      IF c = '%' THEN percent := true; END IF;
      lit := c;
    END IF;
    IF lit IS NOT NULL THEN
      IF seen THEN suffix := suffix || lit; ELSE prefix := prefix || lit; END IF;
    END IF;
    i := i + 1;
  END LOOP;
  IF percent THEN v := v * 100; END IF;
  decimals := dec_zeros + dec_hashes;
  rounded := floor(v * power(10::double precision, decimals) + 0.5) / power(10::double precision, decimals);
  digits := round(rounded::numeric, decimals)::text;
  int_part := split_part(digits, '.', 1);
  dec_part := CASE WHEN decimals > 0 THEN split_part(digits, '.', 2) ELSE '' END;
  WHILE length(dec_part) > dec_zeros AND right(dec_part, 1) = '0' LOOP
    dec_part := left(dec_part, -1);
  END LOOP;
  IF int_part = '0' AND int_zeros = 0 THEN int_part := ''; END IF;
  int_part := lpad(int_part, greatest(length(int_part), int_zeros), '0');
  IF grouping THEN
    i := length(int_part) - 3;
    WHILE i > 0 LOOP int_part := left(int_part, i) || ',' || substr(int_part, i + 1); i := i - 3; END LOOP;
  END IF;
  body := int_part;
  IF in_dec AND (decimals > 0 OR strpos(section, '.') > 0) THEN body := body || '.' || dec_part; END IF;
  IF NOT seen THEN body := ''; END IF;
  IF sign AND rounded = 0 THEN sign := false; END IF;
  RETURN CASE WHEN sign THEN '-' ELSE '' END || prefix || body || suffix;
END $$)"),
        QStringLiteral(
            R"(CREATE OR REPLACE FUNCTION jet_format(v double precision, fmt text, kind text)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE named text COLLATE "C" := lower(trim(coalesce(fmt, ''))); k text := upper(left(coalesce(kind, ''), 1));
  t text;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF k = 'D' THEN
    IF named = '' OR named = 'general date' THEN RETURN jet_text(v, 'D'); END IF;
    RETURN jet_fmtdate(jet_ts(v), CASE named WHEN 'long date' THEN 'dddd, d mmmm yyyy'
      WHEN 'medium date' THEN 'dd-mmm-yy' WHEN 'short date' THEN 'dd/mm/yyyy'
      WHEN 'long time' THEN 'h:nn:ss AM/PM' WHEN 'medium time' THEN 'hh:nn AM/PM'
      WHEN 'short time' THEN 'hh:nn' ELSE fmt END);
  END IF;
  IF k = 'C' OR k = 'N' THEN
    IF named = '' OR named = 'general number' THEN RETURN jet_text(v, k); END IF;
    RETURN jet_fmtnumber(CASE WHEN k = 'C' THEN v / 10000 ELSE v END,
      CASE named WHEN 'currency' THEN '$#,##0.00;($#,##0.00)' WHEN 'fixed' THEN '0.00'
        WHEN 'standard' THEN '#,##0.00' WHEN 'percent' THEN '0.00%' ELSE fmt END);
  END IF;
  t := jet_numtext(v);
  IF left(fmt, 1) = '>' THEN RETURN upper(t); END IF;
  IF left(fmt, 1) = '<' THEN RETURN lower(t); END IF;
  RETURN t;
END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_format(v bigint, fmt text, kind text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT jet_format(v::double precision, fmt, kind) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_format(v text, fmt text, kind text)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE k text := upper(left(coalesce(kind, ''), 1)); d double precision;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF k = 'D' THEN
    BEGIN d := jet_days(v::timestamp); EXCEPTION WHEN others THEN RETURN v; END;
    RETURN jet_format(d, fmt, k);
  END IF;
  IF k = 'C' OR k = 'N' THEN RETURN jet_format(jet_val(v), fmt, k); END IF;
  IF left(fmt, 1) = '>' THEN RETURN upper(v); END IF;
  IF left(fmt, 1) = '<' THEN RETURN lower(v); END IF;
  RETURN v;
END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_whole(n double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN n IS NULL OR abs(n) > 9e18 OR n <> n THEN 0
 ELSE round(n)::bigint END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_left(s text, n double precision)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$ BEGIN
  IF s IS NULL OR n IS NULL THEN RETURN NULL; END IF;
  IF jet_whole(n) < 0 THEN RAISE EXCEPTION 'Invalid procedure call: Left with a length below 0.'; END IF;
  RETURN left(s, least(jet_whole(n), 1073741824)::int); END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_right(s text, n double precision)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$ BEGIN
  IF s IS NULL OR n IS NULL THEN RETURN NULL; END IF;
  IF jet_whole(n) < 0 THEN RAISE EXCEPTION 'Invalid procedure call: Right with a length below 0.'; END IF;
  RETURN right(s, least(jet_whole(n), 1073741824)::int); END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_mid(s text, start double precision,
 len double precision) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$ BEGIN
  IF s IS NULL OR start IS NULL THEN RETURN NULL; END IF;
  IF jet_whole(start) < 1 THEN RAISE EXCEPTION 'Invalid procedure call: Mid starts before 1.'; END IF;
  IF len IS NOT NULL AND jet_whole(len) < 0 THEN
    RAISE EXCEPTION 'Invalid procedure call: Mid with a length below 0.'; END IF;
  IF len IS NULL THEN RETURN substr(s, jet_whole(start)::int); END IF;
  RETURN substr(s, least(jet_whole(start), 1073741824)::int, least(jet_whole(len), 1073741824)::int);
END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_len(s text) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT length(s)::bigint $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_ucase(s text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT upper(s COLLATE "und-x-icu") $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_lcase(s text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT lower(s COLLATE "und-x-icu") $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_instr(start double precision, s text,
 f text) RETURNS bigint LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE at int; hay text COLLATE "C"; needle text COLLATE "C"; BEGIN
  IF start IS NULL OR s IS NULL OR f IS NULL THEN RETURN NULL; END IF;
  IF jet_whole(start) < 1 THEN RAISE EXCEPTION 'Invalid procedure call: InStr starts before 1.'; END IF;
  IF jet_whole(start) > length(s) + 1 THEN RETURN 0; END IF;
  hay := lower(substr(s, jet_whole(start)::int) COLLATE "und-x-icu");
  needle := lower(f COLLATE "und-x-icu");
  at := strpos(hay, needle);
  RETURN CASE WHEN at = 0 THEN 0 ELSE at + jet_whole(start) - 1 END; END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_str(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN v >= 0 THEN ' ' ELSE '' END || jet_numtext(v) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_space(n double precision) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$ BEGIN
  IF n IS NULL THEN RETURN NULL; END IF;
  IF jet_whole(n) < 0 OR jet_whole(n) > 65535 THEN
    RAISE EXCEPTION 'Invalid procedure call: Space(%).', jet_whole(n); END IF;
  RETURN repeat(' ', jet_whole(n)::int); END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_datepart(part text, d double precision)
RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT CASE part
 WHEN 'yyyy' THEN extract(year FROM jet_ts(d)) WHEN 'm' THEN extract(month FROM jet_ts(d))
 WHEN 'd' THEN extract(day FROM jet_ts(d)) WHEN 'h' THEN extract(hour FROM jet_ts(d))
 WHEN 'n' THEN extract(minute FROM jet_ts(d)) WHEN 's' THEN floor(extract(second FROM jet_ts(d)))
 WHEN 'w' THEN extract(dow FROM jet_ts(d)) + 1 ELSE 0 END::integer $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_cint(v double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN v IS NULL THEN NULL ELSE jet_whole(v) END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_sgn(v double precision) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT sign(v)::integer $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_val(s text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE AS $$ DECLARE q text COLLATE "C" := s; BEGIN
  IF s IS NULL THEN RETURN NULL; END IF;
  q := substring(replace(q, ' ', '') FROM '^[-+]?[0-9.]*');
  BEGIN RETURN q::double precision; EXCEPTION WHEN others THEN RETURN 0; END;
END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_int(v double precision)
RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT floor(v) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_fix(v double precision)
RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(v) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_round(v double precision,
 digits double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $$
 SELECT round(v * power(10.0::double precision, greatest(-18, least(15, jet_whole(digits)))))
 / power(10.0::double precision, greatest(-18, least(15, jet_whole(digits)))) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_round(v bigint, digits double precision)
RETURNS bigint LANGUAGE sql IMMUTABLE AS $$
 SELECT round(jet_round(v::double precision, digits))::bigint $$)"),
        // A single as it was typed: the shortest text that reads back as the same single.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_single(v double precision) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT SET extra_float_digits = 1 AS $$ SELECT v::real::text::numeric $$)"),
        // The line formula to four decimals, worked out exactly (see LineFormula).
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_linesubtotal(c bigint, u double precision,
 m double precision, f double precision) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT AS $$
 SELECT round(c * jet_single(u) * (1 + jet_single(m) + jet_single(f)))::bigint $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_linesubtotal(c double precision,
 u double precision, m double precision, f double precision) RETURNS bigint LANGUAGE sql
 IMMUTABLE STRICT AS $$ SELECT jet_linesubtotal(round(c)::bigint, u, m, f) $$)"),
        // The same to the cent, halves away from zero, as the quote window totals a line, and
        // the markup in it.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_lineamount(c bigint, u double precision,
 m double precision, f double precision) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT AS $$
 SELECT round(c * jet_single(u) * (1 + jet_single(m) + jet_single(f)), -2)::bigint $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_lineamount(c double precision,
 u double precision, m double precision, f double precision) RETURNS bigint LANGUAGE sql
 IMMUTABLE STRICT AS $$ SELECT jet_lineamount(round(c)::bigint, u, m, f) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_linemarkup(c bigint, u double precision,
 m double precision) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT AS $$
 SELECT round(c * jet_single(u) * jet_single(m), -2)::bigint $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_linemarkup(c double precision,
 u double precision, m double precision) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT AS $$
 SELECT jet_linemarkup(round(c)::bigint, u, m) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_pow(a double precision, b double precision)
RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT power(a, b) $$)"),
        // "Now" as the program set it for the statement (see ServerConnection).
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_now() RETURNS double precision
LANGUAGE sql STABLE AS $$ SELECT coalesce(nullif(current_setting('tavrin.now', true), '')
 ::double precision, jet_days(date_trunc('second', localtimestamp))) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_date() RETURNS double precision
LANGUAGE sql STABLE AS $$ SELECT floor(jet_now()) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_time() RETURNS double precision
LANGUAGE sql STABLE AS $$ SELECT jet_now() - floor(jet_now()) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_cdate(v double precision)
RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT v $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_cdate(v text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE AS $$ BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  -- d/m/yyyy [h:mm:ss], d-m-yyyy and yyyy-mm-dd[Thh:mm:ss]; nothing the server reads else.
  IF trim(v) ~ '^[0-9]{1,2}[/-][0-9]{1,2}[/-][0-9]{4}( [0-9]{1,2}:[0-9]{2}:[0-9]{2})?$' THEN
    RETURN jet_days(to_timestamp(replace(trim(v), '-', '/'), 'DD/MM/YYYY HH24:MI:SS')::timestamp);
  END IF;
  IF trim(v) ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}(T[0-9]{2}:[0-9]{2}:[0-9]{2})?$' THEN
    RETURN jet_days(trim(v)::timestamp);
  END IF;
  RAISE EXCEPTION 'Type mismatch: ''%'' is not a date.', v;
EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format THEN
  RAISE EXCEPTION 'Type mismatch: ''%'' is not a date.', v; END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_dateserial(y double precision,
 m double precision, d double precision) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE yy bigint := jet_whole(y); BEGIN
  IF y IS NULL OR m IS NULL OR d IS NULL THEN RETURN NULL; END IF;
  IF yy >= 0 AND yy < 30 THEN yy := yy + 2000; ELSIF yy >= 30 AND yy < 100 THEN yy := yy + 1900; END IF;
  IF yy < 100 OR yy > 9999 OR abs(jet_whole(m)) > 120000 OR abs(jet_whole(d)) > 3660000 THEN
    RAISE EXCEPTION 'Invalid procedure call: DateSerial out of range.'; END IF;
  RETURN (make_date(yy::int, 1, 1) + (jet_whole(m) - 1) * interval '1 month'
          + (jet_whole(d) - 1) * interval '1 day')::date - date '1899-12-30'; END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_dateadd(i text, n double precision,
 d double precision) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE k bigint := jet_whole(n); t timestamp := jet_ts(d); BEGIN
  IF i IS NULL OR n IS NULL OR d IS NULL THEN RETURN NULL; END IF;
  IF abs(k) > 10000000 THEN RAISE EXCEPTION 'Invalid procedure call: DateAdd out of range.'; END IF;
  CASE lower(i)
    WHEN 'yyyy' THEN t := t + k * interval '1 year';
    WHEN 'q' THEN t := t + k * interval '3 months';
    WHEN 'm' THEN t := t + k * interval '1 month';
    WHEN 'd', 'y', 'w' THEN t := t + k * interval '1 day';
    WHEN 'ww' THEN t := t + k * interval '7 days';
    WHEN 'h' THEN t := t + k * interval '1 hour';
    WHEN 'n' THEN t := t + k * interval '1 minute';
    WHEN 's' THEN t := t + k * interval '1 second';
    ELSE RAISE EXCEPTION 'Invalid DateAdd interval ''%''.', lower(i);
  END CASE;
  RETURN jet_days(t); END $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_datediff(i text, a double precision,
 b double precision) RETURNS bigint LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE x timestamp := jet_ts(a); y timestamp := jet_ts(b); secs bigint; BEGIN
  IF i IS NULL OR a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  secs := trunc(extract(epoch FROM y) - extract(epoch FROM x))::bigint;
  CASE lower(i)
    WHEN 'yyyy' THEN RETURN extract(year FROM y) - extract(year FROM x);
    WHEN 'q' THEN RETURN (extract(year FROM y) * 4 + (extract(month FROM y) - 1)::int / 3)
                       - (extract(year FROM x) * 4 + (extract(month FROM x) - 1)::int / 3);
    WHEN 'm' THEN RETURN (extract(year FROM y) * 12 + extract(month FROM y))
                       - (extract(year FROM x) * 12 + extract(month FROM x));
    WHEN 'd', 'y' THEN RETURN y::date - x::date;
    WHEN 'ww', 'w' THEN RETURN (y::date - x::date) / 7;
    WHEN 'h' THEN RETURN secs / 3600;
    WHEN 'n' THEN RETURN secs / 60;
    WHEN 's' THEN RETURN secs;
    ELSE RAISE EXCEPTION 'Invalid DateDiff interval ''%''.', lower(i);
  END CASE; END $$)"),
        // A field's values changed to another type in place, as the program converts them
        // (Null where a value does not fit): x is the value as a number, as the program reads
        // it. Written as single expressions, so that the server works them into the statement.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION tavrin_to_boolean(x double precision)
RETURNS smallint LANGUAGE sql IMMUTABLE AS $$ SELECT CAST(CASE WHEN x <> 0 THEN -1
 WHEN x = 0 THEN 0 END AS smallint) $$)"),
        // Rounded half to even, as the program rounds to a whole number.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION tavrin_to_whole(x double precision, lo bigint,
 hi bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN round(x) BETWEEN lo
 AND hi THEN CAST(round(x) AS bigint) END $$)"),
        // Ten-thousandths, halves away from zero.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION tavrin_to_currency(x double precision)
RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN abs(x) < 920000000000000
 THEN CAST(trunc(x * 10000) + CASE WHEN x * 10000 - trunc(x * 10000) >= 0.5 THEN 1
 WHEN x * 10000 - trunc(x * 10000) <= -0.5 THEN -1 ELSE 0 END AS bigint) END $$)"),
        // Null past the largest Single, else the nearest Single (zero below the smallest).
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION tavrin_to_single(x double precision)
RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT CASE
 WHEN abs(x) > 3.4028234663852886e38 THEN NULL WHEN abs(x) <= 7.006492321624085e-46 THEN x * 0
 ELSE CAST(CAST(x AS real) AS double precision) END $$)"),
        // A text's length as the program counts it: characters past U+FFFF count twice.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION tavrin_utf16_length(t text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT length(t) + length(regexp_replace(t COLLATE "C",
 '[^\U00010000-\U0010FFFF]', '', 'g')) $$)"),
        // Ends a change in place that meets a value only the program converts (NaN, Infinity):
        // the field is then rebuilt by the program.
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION tavrin_not_in_place() RETURNS text
LANGUAGE plpgsql VOLATILE AS $$ BEGIN
  RAISE EXCEPTION 'A value is left to the program''s conversion.' USING ERRCODE = 'TV001';
END $$)"),
    };
}
