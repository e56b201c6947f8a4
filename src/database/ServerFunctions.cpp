#include "database/ServerFunctions.h"

QStringList serverFunctionDdl() {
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
  close int; body text COLLATE "C";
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
  RETURN lower(t) COLLATE "C" ~ lower(r || '$');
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
LANGUAGE sql IMMUTABLE AS $$ SELECT upper(s) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_lcase(s text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT lower(s) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_instr(start double precision, s text,
 f text) RETURNS bigint LANGUAGE plpgsql IMMUTABLE AS $$ DECLARE at int; BEGIN
  IF start IS NULL OR s IS NULL OR f IS NULL THEN RETURN NULL; END IF;
  IF jet_whole(start) < 1 THEN RAISE EXCEPTION 'Invalid procedure call: InStr starts before 1.'; END IF;
  IF jet_whole(start) > length(s) + 1 THEN RETURN 0; END IF;
  at := strpos(lower(substr(s, jet_whole(start)::int)) COLLATE "C", lower(f COLLATE "C"));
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
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_pow(a double precision, b double precision)
RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT power(a, b) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_now() RETURNS double precision
LANGUAGE sql STABLE AS $$ SELECT jet_days(date_trunc('second', localtimestamp)) $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_date() RETURNS double precision
LANGUAGE sql STABLE AS $$ SELECT (current_date - date '1899-12-30')::double precision $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_time() RETURNS double precision
LANGUAGE sql STABLE AS $$ SELECT floor(extract(epoch FROM localtime)) / 86400.0 $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_cdate(v double precision)
RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT v $$)"),
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION jet_cdate(v text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE AS $$ BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  RETURN jet_days(v::timestamp);
EXCEPTION WHEN others THEN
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
    };
}
