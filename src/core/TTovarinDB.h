#pragma once
// The program's connection class: a database connection that carries the session's user
// context (user code, language, branch, user id).
#include "platform/db/Connection.h"

#include <QString>

namespace tov::core {

class TTovarinDB : public tov::db::Connection {
public:
    QString eUserCode; // user text of record-history rows; empty: no history rows
    QString eUserLang; // language of the user's messages; empty or "TR": Turkish
    QString eSUBEID;   // branch id of the user's default branch
    int eUserID = 0;   // id of the logged-in user; not 0: user stamps on posted rows

    // Begins a transaction unless one is open; returns 0.
    int StartTrans()
    {
        if (!inTransaction())
            begin();
        return 0;
    }
};

} // namespace tov::core
