#include "platform/db/PostgresFunctions.h"
#include "platform/db/Connection.h"
#include "platform/db/Cultures.h"

#include <functional>
#include <string>
#include <vector>

namespace tov::db {

namespace {

// Raise the number when the set changes: a database holding an older set gets the new one.
const char *const kMarker = "tsql_support_v24";

// Every function is marked parallel safe but where its comment says why not: PostgreSQL plans
// no parallel scan for a statement naming an unmarked one, even one it inlines.
const char *const kDefinitions[] = {
    // T-SQL's datetime + n and datetime - n move by n days (fractions are parts of a day).
    "CREATE OR REPLACE FUNCTION public.tsql_add_days(timestamp, double precision) RETURNS timestamp "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 + $2 * INTERVAL '1 day' $$",
    "CREATE OR REPLACE FUNCTION public.tsql_sub_days(timestamp, double precision) RETURNS timestamp "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 - $2 * INTERVAL '1 day' $$",
    "CREATE OR REPLACE FUNCTION public.tsql_add_days(double precision, timestamp) RETURNS timestamp "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $2 + $1 * INTERVAL '1 day' $$",
    "DO $$ BEGIN "
    "IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace WHERE n.nspname = 'public' "
    "AND o.oprname = '+' AND o.oprleft = 'timestamp'::regtype AND o.oprright = 'double precision'::regtype) THEN "
    "CREATE OPERATOR public.+ (LEFTARG = timestamp, RIGHTARG = double precision, FUNCTION = public.tsql_add_days, COMMUTATOR = +); "
    "END IF; "
    "IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace WHERE n.nspname = 'public' "
    "AND o.oprname = '-' AND o.oprleft = 'timestamp'::regtype AND o.oprright = 'double precision'::regtype) THEN "
    "CREATE OPERATOR public.- (LEFTARG = timestamp, RIGHTARG = double precision, FUNCTION = public.tsql_sub_days); "
    "END IF; END $$",
    // Texts compare as SQL Server compares them, the shorter padded with blanks: trailing blanks
    // do not count. Any other type compares with its own '=', the literal read as that type. The
    // citext form is written so that the planner, inlining it, reads a column's index over the
    // range 'abc' .. 'abc!' (where every 'abc' followed by blanks sorts) and tests the rest.
    "CREATE OR REPLACE FUNCTION public.tsql_eq(anyelement, anyelement) RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 = $2 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_eq(text, text) RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT rtrim($1) = rtrim($2) $$",
    // CASE x WHEN 'a' ..: the value without its trailing blanks, when it is a text.
    "CREATE OR REPLACE FUNCTION public.tsql_rtrim(anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_rtrim(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT rtrim($1) $$",
    "DO $$ BEGIN "
    "BEGIN CREATE EXTENSION IF NOT EXISTS citext; EXCEPTION WHEN others THEN NULL; END; "
    "IF EXISTS (SELECT 1 FROM pg_catalog.pg_type WHERE typname = 'citext') THEN "
    "EXECUTE 'CREATE OR REPLACE FUNCTION public.tsql_eq(citext, citext) RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$f$ SELECT $1 >= rtrim($2)::citext AND $1 < (rtrim($2) || ''!'')::citext AND rtrim($1)::citext = rtrim($2)::citext $f$'; "
    "EXECUTE 'CREATE OR REPLACE FUNCTION public.tsql_rtrim(citext) RETURNS citext LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT rtrim($1)::citext $f$'; "
    "END IF; END $$",
    // REPLICATE and SPACE stop at 8000 characters as SQL Server's do, and give NULL for a
    // negative count; the count is read once, so it may be a parameter.
    "CREATE OR REPLACE FUNCTION public.tsql_replicate(text, bigint) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN $2 < 0 THEN NULL ELSE left(repeat($1, CAST(LEAST($2, 8000) AS integer)), 8000) END $$",
    // The session's language ("SET tovarin.language", from the connection string): the names
    // DATENAME and FORMAT write, as SQL Server's language decides them. Turkish by default.
    "CREATE OR REPLACE FUNCTION public.tsql_language() RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN current_setting('tovarin.language', true) = 'en' THEN 'en' ELSE 'tr' END $$",
    // DATEPART(weekday) and DATEPART(week) count from the language's first day of the week, as
    // SQL Server's DATEFIRST does: Sunday for English, Monday for Turkish. Week 1 holds January 1st.
    "CREATE OR REPLACE FUNCTION public.tsql_weekday(t timestamp, lang text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT (EXTRACT(DOW FROM t)::integer + 7 - CASE WHEN lang = 'en' THEN 0 ELSE 1 END) % 7 + 1 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_week(t timestamp, lang text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT (EXTRACT(DOY FROM t)::integer + public.tsql_weekday(date_trunc('year', t), lang) - 2) / 7 + 1 $$",
    // FORMAT's X: a whole number in hexadecimal (a negative one in its type's two's complement),
    // at least p digits; NULL for other numbers, as .NET refuses them.
    "DO $$ DECLARE it text; BEGIN "
    "FOREACH it IN ARRAY ARRAY['smallint', 'integer', 'bigint'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_format_hex(x %s, p integer, upper boolean) RETURNS text LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $f$ SELECT CASE WHEN upper THEN upper(h) ELSE h END FROM (SELECT lpad(h, greatest(p, length(h)), ''0'') AS h "
    "FROM (SELECT to_hex(%s) AS h) a) b $f$', it, CASE it WHEN 'smallint' THEN 'x::integer & 65535' ELSE 'x' END); "
    "END LOOP; "
    "FOREACH it IN ARRAY ARRAY['numeric', 'double precision', 'real'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_format_hex(x %s, p integer, upper boolean) RETURNS text LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $f$ SELECT NULL::text $f$', it); "
    "END LOOP; END $$",
    // STR(x, length, decimals): the float's text right-aligned in length, with fewer decimals where
    // it does not fit and '*' times the length where its whole part does not.
    "CREATE OR REPLACE FUNCTION public.tsql_str(x double precision, len bigint, places bigint) RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS "
    "$f$ DECLARE v numeric := x::numeric; s text; w text; BEGIN "
    "IF x IS NULL OR len IS NULL OR places IS NULL OR len < 1 OR len > 8000 OR places < 0 THEN RETURN NULL; END IF; "
    "s := round(v, least(places, 16)::integer)::text; "
    "IF length(s) > len THEN w := round(v, 0)::text; "
    "IF length(w) > len THEN RETURN repeat('*', len::integer); END IF; "
    "s := round(v, greatest(len::integer - length(w) - 1, 0))::text; "
    "IF length(s) > len THEN s := w; END IF; END IF; "
    "RETURN lpad(s, len::integer); END $f$",
    // The errors of a cast, in PostgreSQL's own words (and codes), so that they read as its own
    // casts' errors do: a text that is no number, a number too large for its type, a type that
    // does not convert. Each names the value it is given, so that a call with constant
    // arguments is never folded ahead where a CASE leaves it unreached.
    "CREATE OR REPLACE FUNCTION public.tsql_bad_number(text, text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS "
    "$$ BEGIN RAISE EXCEPTION USING ERRCODE = '22P02', MESSAGE = format('invalid input syntax for type %s: \"%s\"', $2, $1); END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_overflow(text, text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS "
    "$$ BEGIN RAISE EXCEPTION USING ERRCODE = '22003', MESSAGE = format('%s out of range: %s', $2, $1); END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_cannot_cast(text, text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS "
    "$$ BEGIN RAISE EXCEPTION USING ERRCODE = '42846', MESSAGE = format('cannot cast type %s to %s', $1, $2); END $$",
    // CAST(x AS decimal/money) of what is not known to be a number: a text read as SQL Server
    // reads it (no exponent, no 'NaN'; thousands commas and a blank text, as 0, for money only);
    // a date or time does not convert. The CAST around it gives numeric's overflow error.
    "CREATE OR REPLACE FUNCTION public.tsql_decimal(text, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN $1 IS NULL THEN NULL WHEN $1 ~ '^ *[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+) *$' THEN btrim($1, ' ')::numeric "
    "WHEN $2 AND $1 ~ '^ *[+-]?([0-9][0-9,]*(\\.[0-9]*)?|\\.[0-9]+) *$' THEN replace(btrim($1, ' '), ',', '')::numeric "
    "WHEN $2 AND btrim($1, ' ') = '' THEN 0 ELSE public.tsql_bad_number($1, 'numeric') END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_decimal(numeric, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_decimal(double precision, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::numeric $$",
    "CREATE OR REPLACE FUNCTION public.tsql_decimal(bigint, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::numeric $$",
    "CREATE OR REPLACE FUNCTION public.tsql_decimal(date, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_cannot_cast('date', CASE WHEN $2 THEN 'money' ELSE 'decimal' END) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_decimal(time, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_cannot_cast('time', CASE WHEN $2 THEN 'money' ELSE 'decimal' END) $$",
    // TRY_CAST to decimal(p, s) or money: the value rounded to the scale, NULL when it does not
    // convert or has more than p - s whole digits.
    "CREATE OR REPLACE FUNCTION public.tsql_fit(numeric, integer, integer) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN abs(round($1, $3)) < power(10::numeric, $2 - $3) THEN round($1, $3) END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_decimal(text, integer, integer, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_fit(CASE WHEN $1 ~ '^ *[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+) *$' THEN btrim($1, ' ')::numeric "
    "WHEN $4 AND $1 ~ '^ *[+-]?([0-9][0-9,]*(\\.[0-9]*)?|\\.[0-9]+) *$' THEN replace(btrim($1, ' '), ',', '')::numeric "
    "WHEN $4 AND btrim($1, ' ') = '' THEN 0 END, $2, $3) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_decimal(numeric, integer, integer, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_fit($1, $2, $3) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_decimal(double precision, integer, integer, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN $1 BETWEEN -1e38 AND 1e38 THEN public.tsql_fit($1::numeric, $2, $3) END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_decimal(bigint, integer, integer, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_fit($1::numeric, $2, $3) $$",
    // smallmoney: money within -214,748.3648 .. 214,748.3647; beyond it the overflow error, or
    // NULL for TRY_CAST (the second argument).
    "CREATE OR REPLACE FUNCTION public.tsql_smallmoney(numeric, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN $1 IS NULL OR $1 BETWEEN -214748.3648 AND 214748.3647 THEN $1 "
    "WHEN NOT $2 THEN public.tsql_overflow(CAST($1 AS text), 'smallmoney') END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_decimal(date, integer, integer, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_decimal($1, $4) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_decimal(time, integer, integer, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_decimal($1, $4) $$",
    // The TRY_ readings that catch the cast's error are not parallel safe: an EXCEPTION block
    // opens a subtransaction, which a parallel worker may not. A statement calling one is
    // planned without a parallel scan.
    "CREATE OR REPLACE FUNCTION public.tsql_try_timestamp(text) RETURNS timestamp(3) LANGUAGE plpgsql STABLE AS "
    "$$ BEGIN RETURN CAST($1 AS timestamp(3)); EXCEPTION WHEN others THEN RETURN NULL; END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_date(text) RETURNS date LANGUAGE plpgsql STABLE AS "
    "$$ BEGIN RETURN CAST($1 AS date); EXCEPTION WHEN others THEN RETURN NULL; END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_time(text) RETURNS time(0) LANGUAGE plpgsql STABLE AS "
    "$$ BEGIN RETURN CAST($1 AS time(0)); EXCEPTION WHEN others THEN RETURN NULL; END $$",
    // A number as a date-time is that many days after 1900-01-01; a date-time stays itself.
    "CREATE OR REPLACE FUNCTION public.tsql_moment(double precision) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT TIMESTAMP '1900-01-01' + $1 * INTERVAL '1 day' $$",
    "CREATE OR REPLACE FUNCTION public.tsql_moment(numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT TIMESTAMP '1900-01-01' + $1::float8 * INTERVAL '1 day' $$",
    "CREATE OR REPLACE FUNCTION public.tsql_moment(bigint) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT TIMESTAMP '1900-01-01' + $1 * INTERVAL '1 day' $$",
    "CREATE OR REPLACE FUNCTION public.tsql_moment(text) RETURNS timestamp LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT CAST($1 AS timestamp) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_moment(timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_moment(date) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST($1 AS timestamp) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_moment(interval) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT TIMESTAMP '1900-01-01' + $1 $$",
    // CAST(x AS float): a date-time is its days since 1900-01-01, the time as the fraction.
    "CREATE OR REPLACE FUNCTION public.tsql_float(timestamp) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT EXTRACT(EPOCH FROM ($1 - TIMESTAMP '1900-01-01'))::float8 / 86400 $$",
    // A date or a time alone is no number in T-SQL.
    "CREATE OR REPLACE FUNCTION public.tsql_float(date) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_cannot_cast('date', 'float')::float8 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_float(time) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_cannot_cast('time', 'float')::float8 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_float(interval) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT EXTRACT(EPOCH FROM $1)::float8 / 86400 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_float(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 $$",
    // A date-time is its days since 1900-01-01 with the time as the fraction, as in CAST to float.
    "CREATE OR REPLACE FUNCTION public.tsql_decimal(timestamp, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST(public.tsql_float($1) AS numeric) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_decimal(interval, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST(public.tsql_float($1) AS numeric) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_decimal(timestamp, integer, integer, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_fit(public.tsql_decimal($1, $4), $2, $3) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_decimal(interval, integer, integer, boolean) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_fit(public.tsql_decimal($1, $4), $2, $3) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_float(numeric) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::float8 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_float(bigint) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::float8 $$",
    // A text reads as SQL Server reads it: blanks around it, a sign, a point, an exponent (no
    // 'Infinity', 'NaN' or hexadecimal); a blank text is 0 for int and float.
    "CREATE OR REPLACE FUNCTION public.tsql_float(text) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN $1 IS NULL THEN NULL WHEN $1 ~ '^ *[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)? *$' THEN btrim($1, ' ')::float8 "
    "WHEN btrim($1, ' ') = '' THEN 0 ELSE public.tsql_bad_number($1, 'double precision')::float8 END $$",
    // CAST(x AS int) cuts the fraction toward zero, where PostgreSQL rounds.
    "CREATE OR REPLACE FUNCTION public.tsql_trunc(double precision) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT trunc($1)::numeric $$",
    "CREATE OR REPLACE FUNCTION public.tsql_trunc(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT trunc($1) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_trunc(bigint) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::numeric $$",
    "CREATE OR REPLACE FUNCTION public.tsql_trunc(integer) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::numeric $$",
    "CREATE OR REPLACE FUNCTION public.tsql_trunc(text) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN $1 IS NULL THEN NULL WHEN $1 ~ '^ *[+-]?[0-9]+ *$' THEN btrim($1, ' ')::numeric WHEN btrim($1, ' ') = '' THEN 0 "
    "ELSE public.tsql_bad_number($1, 'integer') END $$",
    // A date-time as a whole number is its days since 1900-01-01, the next day from noon on; a
    // date or a time alone does not convert.
    "CREATE OR REPLACE FUNCTION public.tsql_trunc(timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT ((CAST($1 AS date) - DATE '1900-01-01') + CASE WHEN CAST($1 AS time) >= TIME '12:00' THEN 1 ELSE 0 END)::numeric $$",
    // A date-time minus a date-time is a date-time on 1900-01-01 plus the difference in T-SQL,
    // an interval here: as a number, the same days.
    "CREATE OR REPLACE FUNCTION public.tsql_trunc(interval) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_trunc(TIMESTAMP '1900-01-01' + $1) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_trunc(date) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT public.tsql_cannot_cast('date', 'int') $$",
    "CREATE OR REPLACE FUNCTION public.tsql_trunc(time) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT public.tsql_cannot_cast('time', 'int') $$",
    // tinyint is a smallint here: its range 0 to 255 is checked.
    "CREATE OR REPLACE FUNCTION public.tsql_tinyint(numeric) RETURNS smallint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN $1 IS NULL OR ($1 >= 0 AND $1 < 256) THEN CAST($1 AS smallint) "
    "ELSE CAST(public.tsql_overflow($1::text, 'tinyint') AS smallint) END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_tinyint(double precision) RETURNS smallint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_tinyint(CASE WHEN $1 IS NULL OR $1 BETWEEN -1 AND 256 THEN $1::numeric ELSE 256 END) $$",
    // TRY_CONVERT / TRY_CAST to a whole number: NULL for a value that does not convert or lies
    // outside [low, high]. A text is read as CAST reads it, a date-time is its day count.
    "CREATE OR REPLACE FUNCTION public.tsql_try_int(text, bigint, bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN $1 ~ '^ *[+-]?[0-9]+ *$' THEN CASE WHEN btrim($1, ' ')::numeric BETWEEN $2 AND $3 THEN btrim($1, ' ')::numeric::bigint END "
    "WHEN btrim($1, ' ') = '' THEN 0 END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_int(numeric, bigint, bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN trunc($1) BETWEEN $2 AND $3 THEN trunc($1)::bigint END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_int(double precision, bigint, bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN trunc($1) BETWEEN $2 AND $3 THEN trunc($1)::bigint END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_int(bigint, bigint, bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN $1 BETWEEN $2 AND $3 THEN $1 END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_int(timestamp, bigint, bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_try_int(public.tsql_trunc($1), $2, $3) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_int(interval, bigint, bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_try_int(public.tsql_trunc($1), $2, $3) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_int(date, bigint, bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_cannot_cast('date', 'int')::bigint $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_int(time, bigint, bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_cannot_cast('time', 'int')::bigint $$",
    // TRY_CAST to float: a text as CAST reads it (no 'Infinity', 'NaN' or hexadecimal), a
    // date-time as its days.
    // (Not parallel safe: its EXCEPTION block, as the TRY_ readings of date-times above.)
    "CREATE OR REPLACE FUNCTION public.tsql_try_float(text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS "
    "$$ BEGIN IF btrim($1, ' ') = '' THEN RETURN 0; END IF; "
    "IF $1 !~ '^ *[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)? *$' THEN RETURN NULL; END IF; "
    "RETURN btrim($1, ' ')::float8; EXCEPTION WHEN others THEN RETURN NULL; END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_float(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_float(numeric) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::float8 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_float(bigint) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::float8 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_float(timestamp) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_float($1) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_float(interval) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_float($1) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_float(date) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_cannot_cast('date', 'float')::float8 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_try_float(time) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_cannot_cast('time', 'float')::float8 $$",
    // AVG of integers is an integer in T-SQL: the average takes the type of the values. One
    // function per type, so that money (a domain, which a polymorphic argument would read as
    // numeric) finds its own.
    "DROP FUNCTION IF EXISTS public.tsql_avg_as(numeric, anyelement)",
    "CREATE OR REPLACE FUNCTION public.tsql_avg_as(a numeric, sample smallint) RETURNS smallint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(trunc(a) AS smallint) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_avg_as(a numeric, sample integer) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(trunc(a) AS integer) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_avg_as(a numeric, sample bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(trunc(a) AS bigint) $$",
    // An average of decimals has the values' scale, at least 6, as SQL Server's decimal(38, s).
    "CREATE OR REPLACE FUNCTION public.tsql_avg_as(a numeric, sample numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT round(a, GREATEST(scale(sample), 6)) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_avg_as(a numeric, sample real) RETURNS real LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(a AS real) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_avg_as(a numeric, sample double precision) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST(a AS double precision) $$",
    // CAST(float AS varchar): six significant digits, a three-digit exponent when large or small.
    "CREATE OR REPLACE FUNCTION public.tsql_float_text(x double precision) RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$ "
    "DECLARE e integer; m numeric; BEGIN "
    "IF x IS NULL THEN RETURN NULL; END IF; "
    "IF x = 0 THEN RETURN '0'; END IF; "
    "IF x = 'Infinity'::float8 OR x = '-Infinity'::float8 OR x = 'NaN'::float8 THEN RETURN x::text; END IF; "
    "e := floor(log(abs(x::numeric))); "
    "m := round(x::numeric / power(10::numeric, e), 5); "
    "IF abs(m) >= 10 THEN e := e + 1; m := round(x::numeric / power(10::numeric, e), 5); END IF; "
    "IF e < -4 OR e >= 6 THEN "
    "RETURN trim_scale(m)::text || 'e' || CASE WHEN e < 0 THEN '-' ELSE '+' END || lpad(abs(e)::text, 3, '0'); "
    "END IF; "
    "RETURN trim_scale(round(x::numeric, 5 - e))::text; END $$",
    // CAST(x AS varchar) as SQL Server writes each type (after tsql_float_text, which it calls).
    "CREATE OR REPLACE FUNCTION public.tsql_text(double precision) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT public.tsql_float_text($1) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_text(real) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT public.tsql_float_text($1) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_text(numeric) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::text $$",
    "CREATE OR REPLACE FUNCTION public.tsql_text(integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::text $$",
    "CREATE OR REPLACE FUNCTION public.tsql_text(bigint) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::text $$",
    "CREATE OR REPLACE FUNCTION public.tsql_text(smallint) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::text $$",
    "CREATE OR REPLACE FUNCTION public.tsql_text(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_text(date) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT to_char($1, 'YYYY-MM-DD') $$",
    "CREATE OR REPLACE FUNCTION public.tsql_text(time) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT to_char($1, 'HH24:MI:SS') $$",
    "CREATE OR REPLACE FUNCTION public.tsql_text(timestamp) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT to_char($1, 'Mon') || ' ' || "
    "lpad(to_char($1, 'FMDD'), 2) || ' ' || to_char($1, 'YYYY') || ' ' || lpad(to_char($1, 'FMHH12'), 2) || ':' || to_char($1, 'MI') || "
    "to_char($1, 'AM') $$",
    // A date-time minus a date-time (an interval here) writes as the date-time it is in T-SQL.
    "CREATE OR REPLACE FUNCTION public.tsql_text(interval) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_text(TIMESTAMP '1900-01-01' + $1) $$",
    // CONVERT(varchar, column, style): the style's to_char pattern for a date or time, which
    // SQL Server ignores for numbers and texts.
    "CREATE OR REPLACE FUNCTION public.tsql_style_text(timestamp, text, boolean) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN $3 THEN to_char(CAST($1 AS time), $2) ELSE to_char($1, $2) END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_style_text(date, text, boolean) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_style_text(CAST($1 AS timestamp), $2, $3) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_style_text(time, text, boolean) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_style_text(DATE '1900-01-01' + $1, $2, $3) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_style_text(interval, text, boolean) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_style_text(TIMESTAMP '1900-01-01' + $1, $2, $3) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_style_text(numeric, text, boolean) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::text $$",
    "CREATE OR REPLACE FUNCTION public.tsql_style_text(double precision, text, boolean) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_float_text($1) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_style_text(bigint, text, boolean) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::text $$",
    "CREATE OR REPLACE FUNCTION public.tsql_style_text(integer, text, boolean) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::text $$",
    "CREATE OR REPLACE FUNCTION public.tsql_style_text(smallint, text, boolean) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1::text $$",
    "CREATE OR REPLACE FUNCTION public.tsql_style_text(text, text, boolean) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 $$",
    // Money columns are numeric(19,4) under a domain of their own, so that written as text they
    // read as SQL Server writes money: two decimals, with thousands commas in style 1 and four
    // decimals in style 2 (the style reaches the function as its date pattern). Computed
    // amounts are plain numeric again, as before.
    "DO $$ BEGIN CREATE DOMAIN public.tov_money AS numeric(19,4); EXCEPTION WHEN duplicate_object THEN NULL; END $$",
    // smallmoney columns: money within -214,748.3648 .. 214,748.3647, a value beyond it stored
    // or computed (see its operators below) is the overflow error (23514 of this domain).
    "DO $$ BEGIN CREATE DOMAIN public.tov_smallmoney AS numeric(19,4) CHECK (VALUE BETWEEN -214748.3648 AND 214748.3647); "
    "EXCEPTION WHEN duplicate_object THEN NULL; END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_text(public.tov_smallmoney) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_text(CAST($1 AS public.tov_money)) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_style_text(public.tov_smallmoney, text, boolean) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT public.tsql_style_text(CAST($1 AS public.tov_money), $2, $3) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_text(public.tov_money) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST(round(CAST($1 AS numeric), 2) AS text) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_style_text(public.tov_money, text, boolean) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE $2 WHEN 'MM/DD/YY' THEN to_char(CAST($1 AS numeric), 'FM999,999,999,999,999,990.00') "
    "WHEN 'YY.MM.DD' THEN CAST(CAST($1 AS numeric) AS text) ELSE CAST(round(CAST($1 AS numeric), 2) AS text) END $$",
    // Amounts computed from money are money, as SQL Server types them: SUM, MIN, MAX and AVG of
    // money, and money with money or a whole number through + - * / %. With a decimal or a float
    // the result is that type (PostgreSQL's own operators on the base type). The operators of
    // numeric with whole numbers are written out too, with the meaning PostgreSQL gives them:
    // without them numeric * integer would meet two equally good candidates and be refused.
    "CREATE OR REPLACE FUNCTION public.tsql_money(numeric) RETURNS public.tov_money LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST($1 AS public.tov_money) $$",
    "CREATE OR REPLACE AGGREGATE public.sum(public.tov_money) (SFUNC = numeric_add, STYPE = numeric, FINALFUNC = public.tsql_money, "
    "COMBINEFUNC = numeric_add, PARALLEL = SAFE)",
    "CREATE OR REPLACE AGGREGATE public.min(public.tov_money) (SFUNC = numeric_smaller, STYPE = numeric, FINALFUNC = public.tsql_money, "
    "COMBINEFUNC = numeric_smaller, PARALLEL = SAFE)",
    "CREATE OR REPLACE AGGREGATE public.max(public.tov_money) (SFUNC = numeric_larger, STYPE = numeric, FINALFUNC = public.tsql_money, "
    "COMBINEFUNC = numeric_larger, PARALLEL = SAFE)",
    "CREATE OR REPLACE FUNCTION public.tsql_avg_as(a numeric, sample public.tov_money) RETURNS public.tov_money LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST(a AS public.tov_money) $$",
    // Of smallmoney: MIN and MAX are smallmoney, SUM and AVG money, as in T-SQL.
    "CREATE OR REPLACE FUNCTION public.tsql_smallmoney(numeric) RETURNS public.tov_smallmoney LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST($1 AS public.tov_smallmoney) $$",
    "CREATE OR REPLACE AGGREGATE public.sum(public.tov_smallmoney) (SFUNC = numeric_add, STYPE = numeric, FINALFUNC = public.tsql_money, "
    "COMBINEFUNC = numeric_add, PARALLEL = SAFE)",
    "CREATE OR REPLACE AGGREGATE public.min(public.tov_smallmoney) (SFUNC = numeric_smaller, STYPE = numeric, "
    "FINALFUNC = public.tsql_smallmoney, COMBINEFUNC = numeric_smaller, PARALLEL = SAFE)",
    "CREATE OR REPLACE AGGREGATE public.max(public.tov_smallmoney) (SFUNC = numeric_larger, STYPE = numeric, "
    "FINALFUNC = public.tsql_smallmoney, COMBINEFUNC = numeric_larger, PARALLEL = SAFE)",
    "CREATE OR REPLACE FUNCTION public.tsql_avg_as(a numeric, sample public.tov_smallmoney) RETURNS public.tov_money LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(a AS public.tov_money) $$",
    // T-SQL adds up an average of whole numbers in their type (tinyint and smallint in int): past
    // it the overflow error. The sum is the average times the count, the third argument: exact
    // to the unit near int's ends, as PostgreSQL's average carries at least 16 digits; near
    // bigint's to within the count.
    "CREATE OR REPLACE FUNCTION public.tsql_avg_as(a numeric, sample integer, n bigint) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT CASE WHEN a IS NULL OR round(a * n) BETWEEN -2147483648 AND 2147483647 THEN CAST(trunc(a) AS integer) "
    "ELSE CAST(public.tsql_overflow(CAST(round(a * n) AS text), 'integer') AS integer) END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_avg_as(a numeric, sample smallint, n bigint) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT public.tsql_avg_as(a, CAST(sample AS integer), n) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_avg_as(a numeric, sample bigint, n bigint) RETURNS bigint LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT CASE WHEN a IS NULL OR round(a * n) BETWEEN -9223372036854775808 AND 9223372036854775807 "
    "THEN CAST(trunc(a) AS bigint) ELSE CAST(public.tsql_overflow(CAST(round(a * n) AS text), 'bigint') AS bigint) END $$",
    "DO $$ DECLARE it text; BEGIN "
    "FOREACH it IN ARRAY ARRAY['numeric', 'real', 'double precision', 'public.tov_money', 'public.tov_smallmoney'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_avg_as(a numeric, sample %1$s, n bigint) RETURNS %2$s LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $f$ SELECT public.tsql_avg_as(a, sample) $f$', it, "
    "CASE it WHEN 'public.tov_smallmoney' THEN 'public.tov_money' ELSE it END); "
    "END LOOP; END $$",
    // ROUND keeps the type of its value, as in T-SQL: a decimal its scale (round(2500.00, -1)
    // is 2500.00, not 2500), money stays money, a float a float. A text reads as a decimal.
    "DO $$ DECLARE it text; BEGIN "
    "FOREACH it IN ARRAY ARRAY['smallint', 'integer', 'bigint', 'real', 'double precision', 'public.tov_money', 'public.tov_smallmoney'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_round(%1$s, integer) RETURNS %1$s LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$f$ SELECT CAST(round(CAST($1 AS numeric), $2) AS %1$s) $f$', it); "
    "END LOOP; END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_round(numeric, integer) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT round(round($1, $2), scale($1)) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_round(text, integer) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT round(CAST($1 AS numeric), $2) $$",
    "DO $$ DECLARE op text; fn text; it text; BEGIN "
    "FOREACH op IN ARRAY ARRAY['+', '-', '*', '/', '%'] LOOP "
    "fn := CASE op WHEN '+' THEN 'add' WHEN '-' THEN 'sub' WHEN '*' THEN 'mul' WHEN '/' THEN 'div' ELSE 'mod' END; "
    "FOREACH it IN ARRAY ARRAY['smallint', 'integer', 'bigint', 'public.tov_money'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_money_%s(public.tov_money, %s) RETURNS public.tov_money LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $f$ SELECT CAST(CAST($1 AS numeric) %s CAST($2 AS numeric) AS public.tov_money) $f$', fn, it, op); "
    "IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = op AND oprleft = 'public.tov_money'::regtype AND oprright = it::regtype) THEN "
    "EXECUTE format('CREATE OPERATOR public.%s (LEFTARG = public.tov_money, RIGHTARG = %s, FUNCTION = public.tsql_money_%s)', op, it, fn); "
    "END IF; "
    "CONTINUE WHEN it = 'public.tov_money'; "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_money_%s(%s, public.tov_money) RETURNS public.tov_money LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $f$ SELECT CAST(CAST($1 AS numeric) %s CAST($2 AS numeric) AS public.tov_money) $f$', fn, it, op); "
    "IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = op AND oprleft = it::regtype AND oprright = 'public.tov_money'::regtype) THEN "
    "EXECUTE format('CREATE OPERATOR public.%s (LEFTARG = %s, RIGHTARG = public.tov_money, FUNCTION = public.tsql_money_%s)', op, it, fn); "
    "END IF; "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_numeric_%s(numeric, %s) RETURNS numeric LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $f$ SELECT $1 %s CAST($2 AS numeric) $f$', fn, it, op); "
    "IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = op AND oprleft = 'numeric'::regtype AND oprright = it::regtype) THEN "
    "EXECUTE format('CREATE OPERATOR public.%s (LEFTARG = numeric, RIGHTARG = %s, FUNCTION = public.tsql_numeric_%s)', op, it, fn); "
    "END IF; "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_numeric_%s(%s, numeric) RETURNS numeric LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $f$ SELECT CAST($1 AS numeric) %s $2 $f$', fn, it, op); "
    "IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = op AND oprleft = it::regtype AND oprright = 'numeric'::regtype) THEN "
    "EXECUTE format('CREATE OPERATOR public.%s (LEFTARG = %s, RIGHTARG = numeric, FUNCTION = public.tsql_numeric_%s)', op, it, fn); "
    "END IF; "
    "END LOOP; END LOOP; "
    "CREATE OR REPLACE FUNCTION public.tsql_money_neg(public.tov_money) RETURNS public.tov_money LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$f$ SELECT CAST(- CAST($1 AS numeric) AS public.tov_money) $f$; "
    "IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '-' AND oprleft = 0 AND oprright = 'public.tov_money'::regtype) THEN "
    "CREATE OPERATOR public.- (RIGHTARG = public.tov_money, FUNCTION = public.tsql_money_neg); "
    "END IF; END $$",
    // PostgreSQL has '+', '-', '*' and '/' of two different whole-number types but no '%': an
    // int % bigint was found by its preferred types, which the money and numeric remainders above
    // make ambiguous. They are written out with its meaning, in the wider of the two types.
    "DO $$ DECLARE a text; b text; w text; BEGIN "
    "FOREACH a IN ARRAY ARRAY['smallint', 'integer', 'bigint'] LOOP FOREACH b IN ARRAY ARRAY['smallint', 'integer', 'bigint'] LOOP "
    "CONTINUE WHEN a = b; "
    "w := CASE WHEN 'bigint' IN (a, b) THEN 'bigint' ELSE 'integer' END; "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_whole_mod(%1$s, %2$s) RETURNS %3$s LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$f$ SELECT CAST($1 AS %3$s) %% CAST($2 AS %3$s) $f$', a, b, w); "
    "IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '%' AND oprleft = a::regtype AND oprright = b::regtype) THEN "
    "EXECUTE format('CREATE OPERATOR public.%% (LEFTARG = %s, RIGHTARG = %s, FUNCTION = public.tsql_whole_mod)', a, b); "
    "END IF; "
    "END LOOP; END LOOP; END $$",
    // A whole number meeting smallmoney is converted to smallmoney first, as SQL Server converts
    // the operand of lower type precedence: one beyond its range is the overflow error, though
    // the step's result would fit (S - 400000). The other operand is named too, so that a
    // constant beyond the range is not raised while planning, where no row may reach it.
    "CREATE OR REPLACE FUNCTION public.tsql_smallmoney_operand(numeric, numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE "
    "PARALLEL SAFE AS $$ BEGIN IF $1 IS NULL THEN RETURN NULL; END IF; "
    "RAISE EXCEPTION USING ERRCODE = '22003', MESSAGE = format('smallmoney out of range: %s', $1); END $$",
    // smallmoney with smallmoney or a whole number is smallmoney (a remainder too), checked
    // against its range at each step as SQL Server's is; with money it is money. An int or
    // bigint operand is looked at inside the inlined body, so a literal inside the range costs
    // nothing when it runs.
    "DO $$ DECLARE op text; fn text; it text; rt text; a1 text; a2 text; BEGIN "
    "FOREACH op IN ARRAY ARRAY['+', '-', '*', '/', '%'] LOOP "
    "fn := CASE op WHEN '+' THEN 'add' WHEN '-' THEN 'sub' WHEN '*' THEN 'mul' WHEN '/' THEN 'div' ELSE 'mod' END; "
    "FOREACH it IN ARRAY ARRAY['smallint', 'integer', 'bigint', 'public.tov_smallmoney', 'public.tov_money'] LOOP "
    "rt := CASE it WHEN 'public.tov_money' THEN it ELSE 'public.tov_smallmoney' END; "
    "a1 := 'CAST($1 AS numeric)'; a2 := 'CAST($2 AS numeric)'; "
    "IF it IN ('integer', 'bigint') THEN "
    "a1 := 'CASE WHEN $1 BETWEEN -214748 AND 214748 THEN CAST($1 AS numeric) ELSE public.tsql_smallmoney_operand($1, $2) END'; "
    "a2 := 'CASE WHEN $2 BETWEEN -214748 AND 214748 THEN CAST($2 AS numeric) ELSE public.tsql_smallmoney_operand($2, $1) END'; "
    "END IF; "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_smallmoney_%s(public.tov_smallmoney, %s) RETURNS %s LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $f$ SELECT CAST(CAST($1 AS numeric) %s %s AS %s) $f$', fn, it, rt, op, a2, rt); "
    "IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = op AND oprleft = 'public.tov_smallmoney'::regtype AND oprright = it::regtype) THEN "
    "EXECUTE format('CREATE OPERATOR public.%s (LEFTARG = public.tov_smallmoney, RIGHTARG = %s, FUNCTION = public.tsql_smallmoney_%s)', op, it, fn); "
    "END IF; "
    "CONTINUE WHEN it = 'public.tov_smallmoney'; "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_smallmoney_%s(%s, public.tov_smallmoney) RETURNS %s LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $f$ SELECT CAST(%s %s CAST($2 AS numeric) AS %s) $f$', fn, it, rt, a1, op, rt); "
    "IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = op AND oprleft = it::regtype AND oprright = 'public.tov_smallmoney'::regtype) THEN "
    "EXECUTE format('CREATE OPERATOR public.%s (LEFTARG = %s, RIGHTARG = public.tov_smallmoney, FUNCTION = public.tsql_smallmoney_%s)', op, it, fn); "
    "END IF; "
    "END LOOP; END LOOP; "
    "CREATE OR REPLACE FUNCTION public.tsql_smallmoney_neg(public.tov_smallmoney) RETURNS public.tov_smallmoney LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $f$ SELECT CAST(- CAST($1 AS numeric) AS public.tov_smallmoney) $f$; "
    "IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '-' AND oprleft = 0 AND oprright = 'public.tov_smallmoney'::regtype) THEN "
    "CREATE OPERATOR public.- (RIGHTARG = public.tov_smallmoney, FUNCTION = public.tsql_smallmoney_neg); "
    "END IF; END $$",
    // ISNULL, COALESCE, IIF and CASE drop a domain, where T-SQL's result keeps smallmoney (beside
    // whole numbers and NULL): tsql_keeptype(value, sample) gives the value back as the sample's
    // type for smallmoney, checked against its range, so what is computed from it is checked at
    // each step as a column's arithmetic is. For every other type it is an inlined identity; the
    // sample, read by no body, is dropped from the statement.
    "CREATE OR REPLACE FUNCTION public.tsql_keeptype(numeric, public.tov_smallmoney) RETURNS public.tov_smallmoney LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST($1 AS public.tov_smallmoney) $$",
    "DO $$ DECLARE it text; BEGIN "
    "FOREACH it IN ARRAY ARRAY['smallint', 'integer', 'bigint', 'numeric', 'real', 'double precision', 'public.tov_money', "
    "'public.tov_smallmoney', 'citext', 'text', 'timestamp', 'timestamptz', 'date', 'time', 'interval', 'bytea', 'boolean'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_keeptype(%1$s, %1$s) RETURNS %1$s LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $f$ SELECT $1 $f$', it); "
    "END LOOP; END $$",
    // SQL Server refuses a float in '%' (float and int are incompatible there); PostgreSQL has
    // no '%' of double precision, so this one is found for a float (or real) on either side and
    // refuses it in the system's words. Whole numbers and decimals keep PostgreSQL's own, which
    // match their types exactly or better.
    "CREATE OR REPLACE FUNCTION public.tsql_float_mod(double precision, double precision) RETURNS double precision "
    "LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS "
    "$$ BEGIN RAISE EXCEPTION USING ERRCODE = '42804', MESSAGE = 'Veri türü float kalan işleci ''%'' ile kullanılamaz.'; END $$",
    "DO $$ BEGIN "
    "IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace WHERE n.nspname = 'public' "
    "AND o.oprname = '%' AND o.oprleft = 'double precision'::regtype AND o.oprright = 'double precision'::regtype) THEN "
    "CREATE OPERATOR public.% (LEFTARG = double precision, RIGHTARG = double precision, FUNCTION = public.tsql_float_mod); "
    "END IF; END $$",
    // Whole numbers as SQL Server reckons them: smallint (and tinyint, a smallint here) with
    // smallint in int, the translator writing tsql_int(x) for an operand that may be one; a sum
    // of them (a bigint here) is an int, past which it overflows. Every other type passes
    // through: inlined, they cost nothing. One overload per type (a citext is a text), since a
    // polymorphic one would read the money domain as its base type and meet it as ambiguous.
    "CREATE OR REPLACE FUNCTION public.tsql_int(smallint) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST($1 AS integer) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_summand(smallint) RETURNS smallint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_sum(bigint) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST($1 AS integer) $$",
    // A sum of bigints is a bigint, past 64 bits the overflow error, where PostgreSQL's is a
    // numeric: SUM reads its value through tsql_summand, which marks a bigint as tov_bigint (an
    // inlined identity for every other type), whose sum adds with int8pl and its error.
    "DO $$ BEGIN CREATE DOMAIN public.tov_bigint AS bigint; EXCEPTION WHEN duplicate_object THEN NULL; END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_summand(bigint) RETURNS public.tov_bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST($1 AS public.tov_bigint) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_bigint_sum(bigint) RETURNS public.tov_bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST($1 AS public.tov_bigint) $$",
    "CREATE OR REPLACE AGGREGATE public.sum(public.tov_bigint) (SFUNC = int8pl, STYPE = bigint, FINALFUNC = public.tsql_bigint_sum, "
    "COMBINEFUNC = int8pl, MSFUNC = int8pl, MINVFUNC = int8mi, MSTYPE = bigint, MFINALFUNC = public.tsql_bigint_sum, PARALLEL = SAFE)",
    "CREATE OR REPLACE FUNCTION public.tsql_sum(public.tov_bigint) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST($1 AS bigint) $$",
    // A sum of decimals is a decimal(38, s) in T-SQL, past which it overflows, where PostgreSQL's
    // numeric goes on: the sum keeps the values' scale, so its whole digits may be 38 - s. An
    // ordinary total is told by two comparisons, once per group.
    "CREATE OR REPLACE FUNCTION public.tsql_sum(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CASE WHEN $1 IS NULL OR ($1 > -1e18 AND $1 < 1e18 AND scale($1) <= 20) OR abs($1) < power(10::numeric, 38 - scale($1)) "
    "THEN $1 ELSE public.tsql_overflow(CAST($1 AS text), 'numeric') END $$",
    "DO $$ DECLARE it text; BEGIN "
    "FOREACH it IN ARRAY ARRAY['integer', 'bigint', 'numeric', 'real', 'double precision', 'public.tov_money', 'public.tov_smallmoney', 'money', 'timestamp', "
    "'timestamptz', 'date', 'time', 'interval', 'text'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_int(%1$s) RETURNS %1$s LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$f$ SELECT $1 $f$', it); "
    "CONTINUE WHEN it = 'bigint'; "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_summand(%1$s) RETURNS %1$s LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$f$ SELECT $1 $f$', it); "
    "CONTINUE WHEN it IN ('integer', 'numeric', 'timestamp', 'timestamptz', 'date', 'time', 'text'); "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_sum(%1$s) RETURNS %1$s LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$f$ SELECT $1 $f$', it); "
    "END LOOP; END $$",
    // A window average (AVG(x) OVER (..)) is the frame's sum by its count, which PostgreSQL's
    // own sums and counts move along a sliding frame; the value itself (the third argument)
    // tells the type. Whole numbers are summed as bigints and divided as such, cut toward
    // zero, an int's sum past int the overflow error, a bigint's summed in bigint (its own
    // error); a decimal's has the values' scale, the average at least 6; money is summed as a
    // numeric and stays money; a real is summed as the float SQL Server's average of it is.
    "CREATE OR REPLACE FUNCTION public.tsql_avg_summand(bigint) RETURNS public.tov_bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST($1 AS public.tov_bigint) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_avg_summand(real) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST($1 AS double precision) $$",
    "DO $$ DECLARE it text; BEGIN "
    "FOREACH it IN ARRAY ARRAY['smallint', 'integer', 'numeric', 'double precision', 'public.tov_money', 'public.tov_smallmoney'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_avg_summand(%1$s) RETURNS %2$s LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$f$ SELECT CAST($1 AS %2$s) $f$', it, CASE WHEN it LIKE 'public.%' THEN 'numeric' ELSE it END); "
    "END LOOP; END $$",
    "DO $$ DECLARE it text; BEGIN "
    "FOREACH it IN ARRAY ARRAY['smallint', 'integer'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_window_avg(s bigint, n bigint, sample %1$s) RETURNS integer LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $f$ SELECT CASE WHEN s IS NULL THEN NULL WHEN s BETWEEN -2147483648 AND 2147483647 "
    "THEN CAST(s / n AS integer) ELSE CAST(public.tsql_overflow(CAST(s AS text), ''integer'') AS integer) END $f$', it); "
    "END LOOP; "
    "FOREACH it IN ARRAY ARRAY['public.tov_money', 'public.tov_smallmoney'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_window_avg(s numeric, n bigint, sample %1$s) RETURNS public.tov_money "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT CAST(s / n AS public.tov_money) $f$', it); "
    "END LOOP; "
    "FOREACH it IN ARRAY ARRAY['real', 'double precision'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_window_avg(s double precision, n bigint, sample %1$s) RETURNS double precision "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT s / n $f$', it); "
    "END LOOP; END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_window_avg(s public.tov_bigint, n bigint, sample bigint) RETURNS bigint LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(s AS bigint) / n $$",
    "CREATE OR REPLACE FUNCTION public.tsql_window_avg(s numeric, n bigint, sample numeric) RETURNS numeric LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT round(s / n, GREATEST(scale(s), 6)) $$",
    // CONVERT(varchar, x) of a quotient, a CASE over two scales or a result capped at 38 digits:
    // PostgreSQL's numeric values carry their own scale, not the one SQL Server gives them. The
    // translator writes x's type formula (NumberTypes.h) and its columns with their tables;
    // tsql_numtype reads the columns' declared types and works out the type by SQL Server's
    // rules (the same rules as formulaType, held to the same answers by a test over one table
    // of formulas), once per statement as the statement's InitPlan, and the inlined
    // tsql_typedtext writes each value with that scale (NULL: the value's own).
    // tsql_coltype: a column's type as a formula item ('' when unknown), from the first table
    // that has it.
    R"sql(CREATE OR REPLACE FUNCTION public.tsql_coltype(col text, tables text[]) RETURNS text LANGUAGE plpgsql STABLE PARALLEL SAFE AS $f$
DECLARE t text; rel regclass; ty oid; tm int; base oid; nm text;
  -- Names fold as PostgreSQL folds unquoted ones (A-Z only: a Turkish lower() makes I an ı).
  up constant text := 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'; low constant text := 'abcdefghijklmnopqrstuvwxyz';
BEGIN
  FOREACH t IN ARRAY tables LOOP
    t := substring(t from '[^.]*$');
    rel := coalesce(to_regclass(quote_ident(translate(t, up, low))), to_regclass(quote_ident(lower(t))), to_regclass(quote_ident(t)));
    CONTINUE WHEN rel IS NULL;
    SELECT a.atttypid, a.atttypmod INTO ty, tm FROM pg_catalog.pg_attribute a
     WHERE a.attrelid = rel AND a.attnum > 0 AND NOT a.attisdropped AND a.attname IN (translate(col, up, low), lower(col), col)
     ORDER BY a.attname = col DESC LIMIT 1;
    CONTINUE WHEN NOT FOUND;
    IF ty = 'public.tov_money'::regtype THEN RETURN 'm'; END IF;
    IF ty = 'public.tov_smallmoney'::regtype THEN RETURN 's'; END IF;
    SELECT typname, typbasetype, CASE WHEN typbasetype <> 0 THEN typtypmod ELSE tm END INTO nm, base, tm FROM pg_catalog.pg_type WHERE oid = ty;
    IF nm = 'tov_bit' THEN RETURN 'i1'; END IF;
    IF nm = 'tov_tinyint' THEN RETURN 'i3'; END IF;
    IF base <> 0 THEN ty := base; END IF;
    RETURN CASE ty
      WHEN 'integer'::regtype THEN 'i10' WHEN 'bigint'::regtype THEN 'i19' WHEN 'smallint'::regtype THEN 'i5'
      WHEN 'real'::regtype THEN 'f' WHEN 'double precision'::regtype THEN 'f'
      WHEN 'timestamp'::regtype THEN 't' WHEN 'timestamptz'::regtype THEN 't'
      WHEN 'numeric'::regtype THEN CASE WHEN tm >= 4 THEN 'd' || (((tm - 4) >> 16) & 65535) || ',' || ((tm - 4) & 65535) ELSE '' END
      ELSE '' END;
  END LOOP;
  RETURN '';
END $f$)sql",
    // They only read the catalog, and are marked parallel safe: a statement naming one (every
    // statement with a quotient or a decimal step) would otherwise never be planned in parallel,
    // also where the inlined identity of an int's step drops the call again.
    // tsql_numtype(formula, column, table count, table, .., column, ..): 'i<p>', 'm', 'd<p>,<s>',
    // 'f', 't' (a date-time) or '' (unknown). The prefix formula is read from its end with a
    // stack: k p s c hold each operand's kind (1 integer, 2 money, 3 decimal, 4 float,
    // 5 date-time, 0 unknown), precision, scale and whether it is a whole number constant.
    R"sql(CREATE OR REPLACE FUNCTION public.tsql_numtype(formula text, VARIADIC cols text[] DEFAULT '{}') RETURNS text LANGUAGE plpgsql STABLE PARALLEL SAFE AS $f$
DECLARE
  items text[] := string_to_array(formula, ' ');
  ctypes text[] := '{}';
  k int[] := '{}'; p int[] := '{}'; s int[] := '{}'; c boolean[] := '{}';
  i int; n int; it text; ct text;
  ak int; ap int; sa int; ac boolean; bk int; bp int; sb int; bc boolean;
  rk int; rp int; rs int; rc boolean;
  p1 int; s1 int; p2 int; s2 int; whole int; prec int; sc int; prod boolean;
BEGIN
  i := 1;
  WHILE i + 1 <= coalesce(array_length(cols, 1), 0) LOOP
    n := cols[i + 1]::int;
    ctypes := ctypes || public.tsql_coltype(cols[i], cols[i + 2 : i + 1 + n]);
    i := i + 2 + n;
  END LOOP;
  IF items IS NULL THEN RETURN ''; END IF;
  FOR i IN REVERSE coalesce(array_length(items, 1), 0) .. 1 LOOP
    it := items[i]; rk := 0; rp := 0; rs := 0; rc := false; prec := NULL;
    IF it IN ('+', '-', '*', '/', '%', 'u', 'S', 'A', 'W') THEN
      n := coalesce(array_length(k, 1), 0);
      IF n < 1 OR (n < 2 AND it NOT IN ('S', 'A', 'W')) THEN RETURN ''; END IF;
      ak := k[n]; ap := p[n]; sa := s[n]; ac := c[n];
      IF it IN ('S', 'A', 'W') THEN
        k := k[1 : n - 1]; p := p[1 : n - 1]; s := s[1 : n - 1]; c := c[1 : n - 1];
        IF it = 'W' THEN
          IF ak = 3 THEN rk := 3; rp := ap; ELSIF ak BETWEEN 1 AND 4 THEN rk := ak; rp := ap; rs := sa; rc := ac; END IF;
        ELSIF it = 'A' AND ak = 3 THEN rk := 3; rp := 38; rs := greatest(sa, 6);
        ELSIF ak = 1 THEN rk := 1; rp := CASE WHEN (CASE WHEN ac THEN greatest(ap, 10) ELSE ap END) > 10 THEN 19 ELSE 10 END;
        ELSIF ak = 3 THEN rk := 3; rp := 38; rs := sa;
        ELSIF ak = 2 THEN rk := 2;
        ELSIF ak <> 5 THEN rk := ak; rp := ap; rs := sa; rc := ac;
        END IF;
      ELSE
        bk := k[n - 1]; bp := p[n - 1]; sb := s[n - 1]; bc := c[n - 1];
        k := k[1 : n - 2]; p := p[1 : n - 2]; s := s[1 : n - 2]; c := c[1 : n - 2];
        IF ak = 5 OR bk = 5 THEN
          IF it = 'u' THEN
            IF (CASE WHEN ak = 5 THEN bk ELSE ak END) IN (1, 5) THEN rk := 5; END IF;
          ELSIF it IN ('+', '-') AND (ak BETWEEN 1 AND 4 OR bk BETWEEN 1 AND 4 OR ak = bk) THEN rk := 5;
          END IF;
        ELSIF ak NOT BETWEEN 1 AND 4 OR bk NOT BETWEEN 1 AND 4 THEN NULL;
        ELSIF (ak = 4 OR bk = 4) THEN rk := 4;
        ELSIF ak <> 3 AND bk <> 3 THEN
          IF it = 'u' AND ak <> bk THEN
            IF ak > bk THEN rk := ak; rp := ap; rs := sa; rc := ac; ELSE rk := bk; rp := bp; rs := sb; rc := bc; END IF;
          -- smallmoney (money of precision 10) only where no operand is money
          ELSIF ak = 2 OR bk = 2 THEN rk := 2; rp := CASE WHEN (ak <> 2 OR ap = 10) AND (bk <> 2 OR bp = 10) THEN 10 ELSE 0 END;
          ELSIF it = 'u' THEN rk := 1; rp := greatest(CASE WHEN ac THEN greatest(ap, 10) ELSE ap END, CASE WHEN bc THEN greatest(bp, 10) ELSE bp END);
          ELSE rk := 1; rp := greatest(10, ap, bp);
          END IF;
        ELSE
          p1 := CASE ak WHEN 1 THEN ap WHEN 2 THEN CASE WHEN ap = 10 THEN 10 ELSE 19 END ELSE ap END; s1 := CASE ak WHEN 1 THEN 0 WHEN 2 THEN 4 ELSE sa END;
          p2 := CASE bk WHEN 1 THEN bp WHEN 2 THEN CASE WHEN bp = 10 THEN 10 ELSE 19 END ELSE bp END; s2 := CASE bk WHEN 1 THEN 0 WHEN 2 THEN 4 ELSE sb END;
          whole := greatest(p1 - s1, p2 - s2); prod := false;
          CASE it
            WHEN 'u' THEN sc := greatest(s1, s2); prec := sc + whole;
            WHEN '+', '-' THEN sc := greatest(s1, s2); prec := sc + whole + 1;
            WHEN '*' THEN sc := s1 + s2; prec := p1 + p2 + 1; prod := true; whole := 0;
            WHEN '/' THEN sc := greatest(6, s1 + p2 + 1); prec := p1 - s1 + s2 + sc; prod := true; whole := 0;
            ELSE sc := greatest(s1, s2); rk := 3; rp := least(p1 - s1, p2 - s2) + sc; rs := sc; prec := NULL;
          END CASE;
          IF prec IS NOT NULL THEN
            rk := 3;
            IF prec <= 38 THEN rp := prec; rs := sc;
            ELSIF prod THEN rp := 38; rs := greatest(38 - (prec - sc), least(sc, 6));
            ELSE rp := 38; rs := greatest(38 - whole, 0);
            END IF;
          END IF;
        END IF;
      END IF;
    ELSIF it = 'm' THEN rk := 2;
    ELSIF it = 's' THEN rk := 2; rp := 10;
    ELSIF it = 'f' THEN rk := 4;
    ELSIF it = 'n' THEN rk := 1; rp := 10;
    ELSIF it ~ '^[cik][0-9]{1,4}$' THEN
      n := substr(it, 2)::int;
      IF left(it, 1) = 'c' THEN
        ct := ctypes[n + 1];
        IF ct IS NULL OR ct = '' THEN rk := 0;
        ELSIF ct = 'm' THEN rk := 2; ELSIF ct = 's' THEN rk := 2; rp := 10; ELSIF ct = 'f' THEN rk := 4; ELSIF ct = 't' THEN rk := 5;
        ELSIF left(ct, 1) = 'i' THEN rk := 1; rp := substr(ct, 2)::int;
        ELSE rk := 3; rp := split_part(substr(ct, 2), ',', 1)::int; rs := split_part(ct, ',', 2)::int;
        END IF;
      ELSE rk := 1; rp := least(greatest(n, 1), 19); rc := left(it, 1) = 'k';
      END IF;
    ELSIF it ~ '^d[0-9]{1,4},[0-9]{1,4}$' THEN
      rp := split_part(substr(it, 2), ',', 1)::int; rs := split_part(it, ',', 2)::int;
      IF rs > rp OR rp < 1 OR rp > 38 THEN RETURN ''; END IF;
      rk := 3;
    ELSE RETURN '';
    END IF;
    k := k || rk; p := p || rp; s := s || rs; c := c || rc;
  END LOOP;
  IF coalesce(array_length(k, 1), 0) <> 1 THEN RETURN ''; END IF;
  RETURN CASE k[1] WHEN 1 THEN 'i' || p[1] WHEN 2 THEN 'm' WHEN 3 THEN 'd' || p[1] || ',' || s[1] WHEN 4 THEN 'f' WHEN 5 THEN 't' ELSE '' END;
END $f$)sql",
    "CREATE OR REPLACE FUNCTION public.tsql_textscale(formula text, VARIADIC cols text[] DEFAULT '{}') RETURNS integer "
    "LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT CASE left(t, 1) WHEN 'd' THEN CAST(split_part(t, ',', 2) AS integer) WHEN 'm' THEN 2 END "
    "FROM public.tsql_numtype(formula, VARIADIC cols) t $$",
    "CREATE OR REPLACE FUNCTION public.tsql_typedtext(numeric, integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST(round($1, coalesce($2, scale($1))) AS text) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_typedtext(public.tov_money, integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST(round(CAST($1 AS numeric), coalesce($2, 2)) AS text) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_typedtext(public.tov_smallmoney, integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST(round(CAST($1 AS numeric), coalesce($2, 2)) AS text) $$",
    // A quotient as it reaches the client or a table: rounded to the scale SQL Server gives it
    // (money's operators round to 4 decimals themselves; other types pass as they are).
    "CREATE OR REPLACE FUNCTION public.tsql_valuescale(formula text, VARIADIC cols text[] DEFAULT '{}') RETURNS integer "
    "LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT CASE left(t, 1) WHEN 'd' THEN CAST(split_part(t, ',', 2) AS integer) WHEN 'm' THEN 4 END "
    "FROM public.tsql_numtype(formula, VARIADIC cols) t $$",
    "CREATE OR REPLACE FUNCTION public.tsql_scaled(numeric, integer) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT round($1, coalesce($2, scale($1))) $$",
    "CREATE OR REPLACE FUNCTION public.tsql_scaled(public.tov_money, integer) RETURNS public.tov_money LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT $1 $$",
    "CREATE OR REPLACE FUNCTION public.tsql_scaled(public.tov_smallmoney, integer) RETURNS public.tov_smallmoney LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT $1 $$",
    "DO $$ DECLARE it text; BEGIN "
    "FOREACH it IN ARRAY ARRAY['smallint', 'integer', 'bigint', 'real', 'double precision', 'interval'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_scaled(%1$s, integer) RETURNS %1$s LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $f$ SELECT $1 $f$', it); "
    "END LOOP; END $$",
    // A decimal sum, difference or product is a decimal(38, s) in T-SQL where its digits would
    // pass 38 (NumberTypes.h), rounded to s and past 38 - s whole digits the overflow error;
    // PostgreSQL's numeric goes on. tsql_decstep(x, typmod) gives x that type where the step's
    // type formula, worked out once per statement (tsql_typmod, an InitPlan), is a decimal of
    // 38 digits: numeric's own length coercion rounds and raises, reading x once. For a type of
    // fewer digits (-1) the value already has its type's scale, and for every other type the
    // inlined identity drops the InitPlan from the statement.
    "CREATE OR REPLACE FUNCTION public.tsql_typmod(formula text, VARIADIC cols text[] DEFAULT '{}') RETURNS integer "
    "LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT CASE WHEN t LIKE 'd38,%' THEN ((38 << 16) | CAST(split_part(t, ',', 2) AS integer)) + 4 ELSE -1 END "
    "FROM public.tsql_numtype(formula, VARIADIC cols) t $$",
    "CREATE OR REPLACE FUNCTION public.tsql_decstep(numeric, integer) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT pg_catalog.\"numeric\"($1, $2) $$",
    "DO $$ DECLARE it text; BEGIN "
    "FOREACH it IN ARRAY ARRAY['smallint', 'integer', 'bigint', 'real', 'double precision', 'public.tov_money', 'public.tov_smallmoney', "
    "'money', 'timestamp', 'timestamptz', 'date', 'time', 'interval', 'text', 'citext'] LOOP "
    "CONTINUE WHEN to_regtype(it) IS NULL; "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_decstep(%1$s, integer) RETURNS %1$s LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $f$ SELECT $1 $f$', it); "
    "END LOOP; END $$",
    // A value stored into a column (INSERT, UPDATE .. SET) as SQL Server converts it to the
    // column's type. PostgreSQL's assignment casts round a numeric or a float into a whole number
    // column, SQL Server's cut it toward zero (money and smallmoney round on both); a bit takes 1
    // for any number but 0 (PostgreSQL's smallint would keep 5 and round 0.1 to 0); a blank text
    // is 0 in a number column but a decimal (an error there), 1900-01-01 in a date-time one
    // (PostgreSQL refuses it in all of them). tsql_storeas(value, sample) is given a NULL of the
    // column's own type, `(SELECT col FROM table WHERE false)`, so PostgreSQL picks the overload
    // by the value's type and the column's when it plans the statement. No body reads the
    // sample and each is inlined, the subquery dropped with it: a value whose column asks
    // nothing is stored as it stands, without a function call a row. Each pair of types that
    // PostgreSQL could match to several overloads (an int next to an int column, read as a
    // float) has one of its own, so the choice is never left to its preferred types.
    "DO $$ BEGIN CREATE DOMAIN public.tov_bit AS smallint; EXCEPTION WHEN duplicate_object THEN NULL; END $$",
    // tinyint: a smallint of 0 to 255, whose ~ stays within them (~200 is 55), as T-SQL's.
    "DO $$ BEGIN CREATE DOMAIN public.tov_tinyint AS smallint CHECK (VALUE BETWEEN 0 AND 255); "
    "EXCEPTION WHEN duplicate_object THEN NULL; END $$",
    "CREATE OR REPLACE FUNCTION public.tsql_tinynot(public.tov_tinyint) RETURNS public.tov_tinyint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$$ SELECT CAST(~CAST($1 AS smallint) & 255 AS public.tov_tinyint) $$",
    "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '~' AND oprleft = 0 AND oprright = 'public.tov_tinyint'::regtype) THEN "
    "CREATE OPERATOR public.~ (RIGHTARG = public.tov_tinyint, FUNCTION = public.tsql_tinynot); END IF; END $$",
    // The anchor of a recursive common table expression types its columns: its values keep
    // their type, money included, without a length or a scale, so that the recursive part's
    // (see tsql_storeas) meet them.
    // (A type that PostgreSQL could read as several of them has its own.)
    "DO $$ DECLARE v text; BEGIN "
    "FOREACH v IN ARRAY ARRAY['anyelement', 'text', 'numeric', 'smallint', 'integer', 'bigint', 'double precision', 'real', "
    "'public.tov_money', 'public.tov_smallmoney'] || CASE WHEN to_regtype('citext') IS NULL THEN '{}'::text[] ELSE ARRAY['citext'] END LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_anchor(%1$s) RETURNS %1$s LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$f$ SELECT $1 $f$', v); "
    "END LOOP; END $$",
    // (Before, the column's type was looked up by name when the statement ran.)
    "DO $$ DECLARE f regprocedure; BEGIN FOR f IN SELECT p.oid FROM pg_catalog.pg_proc p WHERE p.pronamespace = 'public'::regnamespace "
    "AND p.proname IN ('tsql_store', 'tsql_storekind', 'tsql_colname') LOOP EXECUTE 'DROP FUNCTION ' || f; END LOOP; END $$",
    R"sql(DO $$ DECLARE v text; c text; body text;
  whole constant text[] := ARRAY['smallint', 'integer', 'bigint'];
  fraction constant text[] := ARRAY['numeric', 'double precision', 'real'];
  money constant text[] := ARRAY['public.tov_money', 'public.tov_smallmoney'];
  texts constant text[] := CASE WHEN to_regtype('citext') IS NULL THEN ARRAY['text'] ELSE ARRAY['text', 'citext'] END;
  blanks constant text[] := ARRAY['smallint', 'integer', 'bigint', 'real', 'double precision', 'numeric', 'public.tov_money',
                                  'public.tov_smallmoney', 'public.tov_bit', 'timestamp', 'date', 'time'];
  others constant text[] := ARRAY['timestamp', 'timestamptz', 'date', 'time', 'interval', 'bytea', 'boolean', 'character varying',
                                  'character', 'uuid'];
BEGIN
  FOREACH v IN ARRAY whole || fraction || money || texts || others LOOP
    EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_storeas(%1$s, anyelement) RETURNS %1$s LANGUAGE sql IMMUTABLE '
                   'PARALLEL SAFE AS $f$ SELECT $1 $f$', v);
  END LOOP;
  FOREACH v IN ARRAY whole || fraction || money LOOP
    EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_storeas(%1$s, public.tov_bit) RETURNS %1$s LANGUAGE sql IMMUTABLE '
                   'PARALLEL SAFE AS $f$ SELECT CASE WHEN $1 <> 0 THEN CAST(1 AS %1$s) ELSE $1 END $f$', v);
    FOREACH c IN ARRAY whole LOOP
      EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_storeas(%1$s, %2$s) RETURNS %1$s LANGUAGE sql IMMUTABLE '
                     'PARALLEL SAFE AS $f$ SELECT %3$s $f$', v, c,
                     CASE WHEN v = ANY (fraction) THEN format('CAST(trunc($1) AS %s)', v) ELSE '$1' END);
    END LOOP;
    -- (A numeric column would read as the money domains too.)
    EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_storeas(%1$s, numeric) RETURNS %1$s LANGUAGE sql IMMUTABLE '
                   'PARALLEL SAFE AS $f$ SELECT $1 $f$', v);
    -- Money as the domain, which PostgreSQL's numeric arithmetic, CASE and COALESCE drop (a
    -- recursive part's value then takes its anchor's type).
    FOREACH c IN ARRAY money LOOP
      EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_storeas(%1$s, %2$s) RETURNS %2$s LANGUAGE sql IMMUTABLE '
                     'PARALLEL SAFE AS $f$ SELECT CAST($1 AS %2$s) $f$', v, c);
    END LOOP;
  END LOOP;
  -- A text is read as the column's type; a blank one (spaces only) as that type's zero.
  FOREACH v IN ARRAY texts LOOP
    FOREACH c IN ARRAY blanks LOOP
      body := CASE c WHEN 'numeric' THEN 'CAST($1 AS numeric)'
        WHEN 'public.tov_bit' THEN 'CASE WHEN btrim($1, '' '') = '''' THEN 0 WHEN upper(btrim($1, '' '')) IN (''TRUE'', ''FALSE'') '
                                   'THEN CAST(upper(btrim($1, '' '')) = ''TRUE'' AS integer) WHEN CAST($1 AS numeric) <> 0 THEN 1 ELSE 0 END'
        ELSE format('CASE WHEN btrim($1, '' '') = '''' THEN %1$s ELSE CAST($1 AS %2$s) END',
                    CASE c WHEN 'timestamp' THEN 'timestamp ''1900-01-01''' WHEN 'date' THEN 'date ''1900-01-01'''
                           WHEN 'time' THEN 'time ''00:00:00''' ELSE '0' END, c) END;
      EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_storeas(%1$s, %2$s) RETURNS %3$s LANGUAGE sql IMMUTABLE '
                     'PARALLEL SAFE AS $f$ SELECT %4$s $f$', v, c, CASE c WHEN 'public.tov_bit' THEN 'smallint' ELSE c END, body);
    END LOOP;
  END LOOP;
END $$)sql",
    "DO $$ DECLARE it text; BEGIN "
    "FOREACH it IN ARRAY ARRAY['smallint', 'integer', 'bigint'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_typedtext(%s, integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$f$ SELECT CAST(round(CAST($1 AS numeric), coalesce($2, 0)) AS text) $f$', it); "
    "END LOOP; "
    "FOREACH it IN ARRAY ARRAY['double precision', 'timestamp', 'date', 'time', 'interval', 'text'] LOOP "
    "EXECUTE format('CREATE OR REPLACE FUNCTION public.tsql_typedtext(%s, integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
    "$f$ SELECT public.tsql_text($1) $f$', it); "
    "END LOOP; END $$",
};


std::string quoted(std::string_view t)
{
    std::string out = "'";
    for (char c : t)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// CASE lang WHEN 'en' THEN .. END over the cultures, the first (Turkish) for every other key, as
// SQLite's functions read an unknown key.
std::string perCulture(const std::function<std::string(const CultureFacts &)> &of)
{
    int count = 0;
    const CultureFacts *all = cultureList(count);
    std::string out = "CASE lang";
    for (int c = 1; c < count; ++c)
        out += std::string(" WHEN ") + quoted(all[c].key) + " THEN " + of(all[c]);
    return out + " ELSE " + of(all[0]) + " END";
}

std::string names(const char *const *list, int n)
{
    std::string out = "ARRAY[";
    for (int k = 0; k < n; ++k)
        out += (k ? "," : "") + quoted(list[k]);
    return out + "]";
}

// The functions that write a culture's names and separators, made from the culture table that
// SQLite's functions read, so both engines write the same text.
std::vector<std::string> cultureDefinitions()
{
    std::vector<std::string> out;
    out.push_back("CREATE OR REPLACE FUNCTION public.tsql_name(kind text, t timestamp, lang text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ "
                  "SELECT CASE kind WHEN 'month' THEN (" +
                  perCulture([](const CultureFacts &c) { return names(c.months, 12); }) +
                  ")[EXTRACT(MONTH FROM t)::integer] WHEN 'mon' THEN (" +
                  perCulture([](const CultureFacts &c) { return names(c.shortMonths, 12); }) +
                  ")[EXTRACT(MONTH FROM t)::integer] WHEN 'weekday' THEN (" +
                  perCulture([](const CultureFacts &c) { return names(c.days, 7); }) +
                  ")[EXTRACT(DOW FROM t)::integer + 1] WHEN 'wd' THEN (" +
                  perCulture([](const CultureFacts &c) { return names(c.shortDays, 7); }) +
                  ")[EXTRACT(DOW FROM t)::integer + 1] WHEN 'ampm' THEN CASE WHEN EXTRACT(HOUR FROM t) < 12 THEN " +
                  perCulture([](const CultureFacts &c) { return quoted(c.am); }) + " ELSE " +
                  perCulture([](const CultureFacts &c) { return quoted(c.pm); }) + " END ELSE CASE WHEN EXTRACT(HOUR FROM t) < 12 THEN " +
                  perCulture([](const CultureFacts &c) { return quoted(firstCharacter(c.am)); }) + " ELSE " +
                  perCulture([](const CultureFacts &c) { return quoted(firstCharacter(c.pm)); }) + " END END $$");
    // FORMAT's number patterns, given as a to_char pattern with ',' and '.': the culture's
    // separators, the percent sign or the currency symbol where the culture puts them, no sign
    // before a zero, NULL for D of a fraction. Written so that PostgreSQL inlines them (one
    // SELECT of an expression; STABLE as to_char is): the culture's pattern is a template whose
    // '#' takes the digits.
    auto digitsOf = [](const std::string &value) {
        return "translate(rtrim(to_char(abs(" + value + "), pattern), '.'), ',.', " +
               perCulture([](const CultureFacts &c) { return quoted(std::string(c.group) + c.decimal); }) + ")";
    };
    auto negativeOf = [](const std::string &value) {
        return "(" + value + " < 0 AND translate(to_char(abs(" + value + "), pattern), '0.,', '') <> '')";
    };
    auto templateOf = [](const char *pattern, const char *symbol) {
        std::string t;
        for (const char *p = pattern; *p; ++p)
            t += *p == 'n' ? std::string("#") : *p == '$' ? std::string(symbol) : std::string(1, *p);
        return quoted(t);
    };
    auto placed = [&](const std::string &value, const char *CultureFacts::*positive, const char *CultureFacts::*negative, bool symbol) {
        return "replace(CASE WHEN " + negativeOf(value) + " THEN " +
               perCulture([&](const CultureFacts &c) { return templateOf(c.*negative, symbol ? c.currency : ""); }) + " ELSE " +
               perCulture([&](const CultureFacts &c) { return templateOf(c.*positive, symbol ? c.currency : ""); }) + " END, '#', " +
               digitsOf(value) + ")";
    };
    const std::string percentValue = "(CASE WHEN percent THEN x * 100 ELSE x END)";
    out.push_back("CREATE OR REPLACE FUNCTION public.tsql_format_number(x numeric, pattern text, percent boolean, whole boolean, lang text) "
                  "RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT CASE WHEN whole AND x <> trunc(x) THEN NULL WHEN percent THEN " +
                  placed(percentValue, &CultureFacts::percentPositive, &CultureFacts::percentNegative, false) +
                  " ELSE CASE WHEN " + negativeOf("x") + " THEN '-' ELSE '' END || " + digitsOf("x") + " END $$");
    out.push_back("CREATE OR REPLACE FUNCTION public.tsql_format_currency(x numeric, pattern text, lang text) RETURNS text LANGUAGE sql "
                  "STABLE PARALLEL SAFE AS $$ SELECT " +
                  placed("x", &CultureFacts::currencyPositive, &CultureFacts::currencyNegative, true) + " $$");
    // x times 10^k, exactly: a negative power of ten as numeric keeps only 16 digits.
    out.push_back("CREATE OR REPLACE FUNCTION public.tsql_shift(x numeric, k integer) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
                  "$$ SELECT CASE WHEN k >= 0 THEN x * power(10::numeric, k) ELSE round(x / power(10::numeric, -k), scale(x) - k) END $$");
    // FORMAT's E pattern: d.ddddddE+ddd, the mantissa rounded half away from zero.
    out.push_back("CREATE OR REPLACE FUNCTION public.tsql_format_exp(x numeric, decimals integer, letter text, lang text) RETURNS text "
                  "LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$ DECLARE e integer := 0; m numeric; t text; BEGIN "
                  "IF x IS NULL THEN RETURN NULL; END IF; "
                  "IF x = 0 THEN m := round(0::numeric, decimals); ELSE "
                  "e := floor(log(abs(x)))::integer; m := public.tsql_shift(abs(x), -e); "
                  "IF m < 1 THEN e := e - 1; ELSIF m >= 10 THEN e := e + 1; END IF; "
                  "m := round(public.tsql_shift(abs(x), -e), decimals); "
                  "IF m >= 10 THEN e := e + 1; m := round(public.tsql_shift(abs(x), -e), decimals); END IF; END IF; "
                  "t := m::text; t := " +
                  perCulture([](const CultureFacts &c) { return std::string(c.decimal) == "." ? std::string("t") : "replace(t, '.', " + quoted(c.decimal) + ")"; }) +
                  "; RETURN CASE WHEN x < 0 THEN '-' ELSE '' END || t || letter || CASE WHEN e < 0 THEN '-' ELSE '+' END || "
                  "lpad(abs(e)::text, 3, '0'); END $f$");
    // FORMAT's G: without a precision a numeric's own digits, a whole number's, a float's 15
    // significant ones (a real's 7); with one, that many significant digits, trailing zeros
    // dropped, and the exponent form (1.5E+20) where the point lies past them or the number is
    // below 0.0001. A date-time (never reached: the translator writes dates apart) gives NULL.
    const std::string decimalOf = perCulture([](const CultureFacts &c) {
        return std::string(c.decimal) == "." ? std::string("t") : "replace(t, '.', " + quoted(c.decimal) + ")";
    });
    out.push_back("CREATE OR REPLACE FUNCTION public.tsql_general(x numeric, p integer, letter text, lang text) RETURNS text "
                  "LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$ DECLARE e integer; m numeric; a numeric := abs(x); t text; BEGIN "
                  "IF x IS NULL THEN RETURN NULL; END IF; IF a = 0 THEN RETURN '0'; END IF; "
                  "e := floor(log(a))::integer; m := public.tsql_shift(a, -e); "
                  "IF m < 1 THEN e := e - 1; ELSIF m >= 10 THEN e := e + 1; END IF; "
                  "m := round(public.tsql_shift(a, -e), p - 1); "
                  "IF m >= 10 THEN e := e + 1; m := round(public.tsql_shift(a, -e), p - 1); END IF; "
                  "m := trim_scale(m); "
                  "IF e + 1 > p OR e < -4 THEN t := m::text || letter || CASE WHEN e < 0 THEN '-' ELSE '+' END || lpad(abs(e)::text, 2, '0'); "
                  "ELSE t := trim_scale(public.tsql_shift(m, e))::text; END IF; "
                  "t := " + decimalOf + "; RETURN CASE WHEN x < 0 THEN '-' ELSE '' END || t; END $f$");
    out.push_back("CREATE OR REPLACE FUNCTION public.tsql_format_general(x numeric, p integer, letter text, lang text) RETURNS text "
                  "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN p > 0 THEN public.tsql_general(x, p, letter, lang) ELSE "
                  "(SELECT " + decimalOf + " FROM (SELECT CAST(x AS text) AS t) a) END $$");
    for (const char *type : {"smallint", "integer", "bigint"})
        out.push_back(std::string("CREATE OR REPLACE FUNCTION public.tsql_format_general(x ") + type +
                      ", p integer, letter text, lang text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN p > 0 THEN "
                      "public.tsql_general(x::numeric, p, letter, lang) ELSE CAST(x AS text) END $$");
    out.push_back("CREATE OR REPLACE FUNCTION public.tsql_format_general(x double precision, p integer, letter text, lang text) RETURNS text "
                  "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT public.tsql_general(x::numeric, CASE WHEN p > 0 THEN p ELSE 15 END, letter, lang) $$");
    out.push_back("CREATE OR REPLACE FUNCTION public.tsql_format_general(x real, p integer, letter text, lang text) RETURNS text "
                  "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT public.tsql_general(x::double precision::numeric, CASE WHEN p > 0 THEN p ELSE 7 END, letter, lang) $$");
    for (const char *type : {"timestamp", "timestamptz", "date"})
        out.push_back(std::string("CREATE OR REPLACE FUNCTION public.tsql_format_general(x ") + type +
                      ", p integer, letter text, lang text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT NULL::text $$");
    return out;
}

} // namespace

void installPostgresFunctions(Connection &c)
{
    auto installed = [&c] {
        Query q = c.queryNative(QStringLiteral("SELECT 1 FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                                               "WHERE n.nspname = 'public' AND p.proname = ?"),
                                {QString::fromLatin1(kMarker)});
        return q.next();
    };
    // A role that may not create functions still works on a database that has the set.
    if (installed())
        return;
    try {
        c.begin();
        // Two stations meeting a new database at once make the set one after the other; the
        // second finds it made.
        c.queryNative(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('tov_tsql_support'))"));
        if (!installed()) {
            for (const char *sql : kDefinitions)
                c.execNative(QString::fromUtf8(sql));
            for (const std::string &sql : cultureDefinitions())
                c.execNative(QString::fromStdString(sql));
            c.execNative(QStringLiteral("CREATE OR REPLACE FUNCTION public.%1() RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 1 $$")
                             .arg(QString::fromLatin1(kMarker)));
        }
        c.commit();
    } catch (const DbError &e) {
        if (c.inTransaction())
            c.rollback();
        // Without the set, translated statements would fail or give other results than SQL
        // Server's: the connection is not usable.
        throw DbError(e.kind() == ErrorKind::LostConnection ? e.kind() : ErrorKind::Other,
                      QStringLiteral("PostgreSQL veritabanına T-SQL destek işlevleri kurulamadı (bu sürüm bir kez, işlev "
                                     "oluşturabilen bir kullanıcıyla bağlanılarak kurulur): %1")
                          .arg(e.message()),
                      e.nativeCode());
    }
}

} // namespace tov::db
