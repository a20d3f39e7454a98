#pragma once
// The program's connection class: a database connection that carries the session's user
// context (user code, language, branch, user id).
#include "platform/db/Connection.h"

#include <QString>

namespace tov::core {

class TTovarinDB : public tov::db::Connection {
public:
    QString eUserCode;
    QString eUserLang;
    QString eSUBEID;
    QString eUserID;
};

} // namespace tov::core
