// Connection strings: a text either parses or is refused by name; what parsed is written back
// to a text that parses to the same engine and values.
#include "FuzzInput.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"

using namespace tov::db;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    tov::fuzz::Input in(data, size);
    const QString text = in.rest();
    ConnectionString cs;
    try {
        cs = ConnectionString::parse(text);
    } catch (const DbError &) {
        return 0;
    }
    const QString written = cs.toString();
    ConnectionString back;
    try {
        back = ConnectionString::parse(written);
    } catch (const DbError &e) {
        tov::fuzz::broken("written text refused", written + QStringLiteral(" : ") + e.message());
    }
    if (back.engine() != cs.engine() || back.database() != cs.database() || back.server() != cs.server() ||
        back.user() != cs.user() || back.password() != cs.password())
        tov::fuzz::broken("written text reads otherwise", text + QStringLiteral(" -> ") + written);
    return 0;
}
