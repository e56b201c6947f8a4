#!/usr/bin/env bash
# Sets up the PostgreSQL server that keeps a workshop's quotes for several workstations, on one
# PC of the workshop (Debian). Safe to run again: each step checks what is already there.
set -euo pipefail

ROLE=tavrin
LAN=
PASSWORD_FILE=
RESET_PASSWORD=no
PORT=5432
CHOSEN_CLUSTER=
MARK_BEGIN="# BEGIN Orlenta Tavrin workstations"
MARK_END="# END Orlenta Tavrin workstations"

usage() {
    cat <<EOF
Usage: sudo bash scripts/setup-workshop-server.sh --lan NETWORK [options]

Sets up this PC as the database server of an Orlenta Tavrin workshop:
  - installs Debian's postgresql package (when missing),
  - makes the workshop's role (a database user that may create the quote database),
  - listens on the workshop's network with TLS (a certificate of its own when the server
    has none but Debian's placeholder),
  - lets that role in from the workshop's network over TLS only, with scram-sha-256 passwords.
Running it again changes only what differs.

Then, on any workstation: File > Server database..., server = this PC's name or address,
database "tavrin" (or another name), user = the role; "New server database" the first time,
"Open" after that.

Options:
  --lan NETWORK         the workshop's network, e.g. 192.168.1.0/24 (required)
  --role NAME           the workshop's role (default: tavrin)
  --password-file FILE  read the role's password from the first line of FILE instead of asking
  --reset-password      set the password again when the role already exists
  --port N              the server's port (default: 5432)
  --cluster VER/NAME    the PostgreSQL cluster to set up, e.g. 15/main (needed only when
                        this PC has more than one; pg_lsclusters lists them)
  -h, --help            this text
EOF
}

fail() {
    echo "setup-workshop-server: $*" >&2
    exit 1
}

while [[ $# -gt 0 ]]; do
    case "$1" in
    --lan) LAN=${2:?--lan needs a network}; shift 2 ;;
    --role) ROLE=${2:?--role needs a name}; shift 2 ;;
    --password-file) PASSWORD_FILE=${2:?--password-file needs a file}; shift 2 ;;
    --reset-password) RESET_PASSWORD=yes; shift ;;
    --port) PORT=${2:?--port needs a number}; shift 2 ;;
    --cluster) CHOSEN_CLUSTER=${2:?--cluster needs VERSION/NAME}; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; fail "unknown option '$1'" ;;
    esac
done

[[ -n "$LAN" ]] || { usage >&2; fail "--lan is required (the workshop's network, e.g. 192.168.1.0/24)"; }
[[ "$LAN" =~ ^[0-9a-fA-F.:]+/[0-9]{1,3}$ ]] || fail "'$LAN' is not a network such as 192.168.1.0/24"
[[ "$ROLE" =~ ^[a-z_][a-z0-9_]{0,62}$ ]] || fail "'$ROLE' is not a plain role name (a-z, 0-9, _)"
if ! [[ "$PORT" =~ ^[0-9]{1,5}$ ]] || ((PORT < 1 || PORT > 65535)); then
    fail "'$PORT' is not a port"
fi
if [[ -n "$CHOSEN_CLUSTER" && ! "$CHOSEN_CLUSTER" =~ ^[0-9.]+/[A-Za-z0-9_.-]+$ ]]; then
    fail "'$CHOSEN_CLUSTER' is not a cluster such as 15/main"
fi
[[ $EUID -eq 0 ]] || fail "run it as root (sudo)"

# 1. The server.
if ! command -v pg_lsclusters >/dev/null || ! command -v openssl >/dev/null; then
    echo "Installing postgresql and openssl..."
    DEBIAN_FRONTEND=noninteractive apt-get install -y postgresql openssl
fi
clusters=$(pg_lsclusters --no-header)
[[ -n "$clusters" ]] || fail "no PostgreSQL cluster found (pg_lsclusters shows none)"
if [[ -n "$CHOSEN_CLUSTER" ]]; then
    clusters=$(awk -v v="${CHOSEN_CLUSTER%%/*}" -v n="${CHOSEN_CLUSTER#*/}" \
        '$1 == v && $2 == n' <<<"$clusters")
    [[ -n "$clusters" ]] || fail "no cluster $CHOSEN_CLUSTER (pg_lsclusters lists them)"
elif (($(wc -l <<<"$clusters") > 1)); then
    fail "this PC has several PostgreSQL clusters: choose one with --cluster (e.g. 15/main)"
fi
read -r VERSION CLUSTER CURRENT_PORT _ <<<"$clusters"
CONF_DIR=/etc/postgresql/$VERSION/$CLUSTER
[[ -d "$CONF_DIR" ]] || fail "no configuration folder $CONF_DIR"
pg_ctlcluster "$VERSION" "$CLUSTER" start >/dev/null 2>&1 || true

# As the postgres user, on the cluster's own port (psql alone would take the default cluster),
# from a folder that user may enter.
psql_admin() {
    (cd / && runuser -u postgres -- psql --no-psqlrc --quiet --tuples-only --no-align \
        --set ON_ERROR_STOP=1 --port "$CURRENT_PORT" --dbname postgres "$@")
}

# 2. The role. The password goes to psql on its standard input, never on a command line.
role_exists=$(psql_admin --command "SELECT 1 FROM pg_roles WHERE rolname = '$ROLE'")
if [[ "$role_exists" != 1 || "$RESET_PASSWORD" == yes ]]; then
    if [[ -n "$PASSWORD_FILE" ]]; then
        IFS= read -r PASSWORD <"$PASSWORD_FILE" || true
    else
        [[ -t 0 ]] || fail "no terminal to ask the role's password on: use --password-file"
        IFS= read -r -s -p "Password for the role '$ROLE': " PASSWORD; echo
        IFS= read -r -s -p "The same password again: " AGAIN; echo
        [[ "$PASSWORD" == "$AGAIN" ]] || fail "the two passwords differ"
    fi
    ((${#PASSWORD} >= 8)) || fail "the password must have at least 8 characters"
    quoted=${PASSWORD//\'/\'\'}
    if [[ "$role_exists" == 1 ]]; then
        verb="ALTER ROLE"
    else
        verb="CREATE ROLE"
    fi
    printf "SET password_encryption = 'scram-sha-256';\n%s %s LOGIN CREATEDB PASSWORD '%s';\n" \
        "$verb" "$ROLE" "$quoted" | psql_admin
    unset PASSWORD AGAIN quoted
    echo "Role '$ROLE' ready."
else
    psql_admin --command "ALTER ROLE $ROLE LOGIN CREATEDB" >/dev/null
    echo "Role '$ROLE' already there (its password is kept; --reset-password sets a new one)."
fi

# 3. TLS: a certificate for this PC unless the server has a real one already.
cert=$(psql_admin --command "SHOW ssl_cert_file")
if [[ -z "$cert" || "$cert" == */ssl-cert-snakeoil.pem || ! -f "$cert" ]]; then
    cert=$CONF_DIR/tavrin-server.crt
    key=$CONF_DIR/tavrin-server.key
    if [[ ! -f "$cert" || ! -f "$key" ]]; then
        name=$(hostname --fqdn 2>/dev/null || hostname)
        short=$(hostname)
        # Workstations may name the server by its name or by one of its addresses.
        names="DNS:$name,DNS:$short,DNS:localhost,IP:127.0.0.1"
        for address in $(hostname --all-ip-addresses 2>/dev/null); do
            names+=",IP:$address"
        done
        echo "Making a TLS certificate for $name..."
        openssl req -new -x509 -days 3650 -nodes -newkey rsa:3072 -subj "/CN=$name" \
            -addext "subjectAltName=$names" \
            -keyout "$key" -out "$cert" 2>/dev/null
        chown postgres:postgres "$cert" "$key"
        chmod 0644 "$cert"
        chmod 0600 "$key"
    fi
    psql_admin --command "ALTER SYSTEM SET ssl_cert_file = '$cert'" >/dev/null
    psql_admin --command "ALTER SYSTEM SET ssl_key_file = '$key'" >/dev/null
fi
psql_admin --command "ALTER SYSTEM SET ssl = on" >/dev/null
psql_admin --command "ALTER SYSTEM SET password_encryption = 'scram-sha-256'" >/dev/null

# 4. Listening on the network.
psql_admin --command "ALTER SYSTEM SET listen_addresses = '*'" >/dev/null
if [[ "$(psql_admin --command "SHOW port")" != "$PORT" ]]; then
    psql_admin --command "ALTER SYSTEM SET port = $PORT" >/dev/null
fi

# 5. Who may come in: the role, from the workshop's network, over TLS, with its password. The
# block between the marks is written afresh each run; the rest of the file is kept.
hba=$(psql_admin --command "SHOW hba_file")
[[ -f "$hba" ]] || fail "no pg_hba.conf at '$hba'"
block=$(printf '%s\nhostssl all %s %s scram-sha-256\nhostssl all %s 127.0.0.1/32 scram-sha-256\nhostssl all %s ::1/128 scram-sha-256\n%s' \
    "$MARK_BEGIN" "$ROLE" "$LAN" "$ROLE" "$ROLE" "$MARK_END")
new=$(mktemp)
trap 'rm -f "$new"' EXIT
awk -v begin="$MARK_BEGIN" -v end="$MARK_END" '
    $0 == begin { skip = 1; next }
    $0 == end { skip = 0; next }
    !skip { print }' "$hba" >"$new"
printf '%s\n' "$block" >>"$new"
if ! cmp -s "$new" "$hba"; then
    cp --preserve=mode,ownership "$hba" "$hba.before-tavrin"
    cat "$new" >"$hba"
    echo "Updated $hba (the previous one is $hba.before-tavrin)."
fi

# 6. The firewall, when ufw guards this PC.
if command -v ufw >/dev/null && ufw status 2>/dev/null | grep -q "^Status: active"; then
    ufw allow from "$LAN" to any port "$PORT" proto tcp >/dev/null
    echo "Firewall: port $PORT open to $LAN."
fi

# listen_addresses and port take effect on a restart only.
pg_ctlcluster "$VERSION" "$CLUSTER" restart
CURRENT_PORT=$PORT
echo
echo "The server is ready on port $PORT for the role '$ROLE' from $LAN (TLS required)."
echo "Certificate: $(psql_admin --command "SHOW ssl_cert_file")"
echo "For the TLS mode verify-full, copy it to ~/.postgresql/root.crt on each workstation."
echo "Next: on a workstation, File > Server database..., server $(hostname), port $PORT,"
echo "user $ROLE, then \"New server database\" (the first time) or \"Open\"."
