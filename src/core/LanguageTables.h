#pragma once
// The language tables of the setup database: LANGCODE must exist (the general maintenance
// creates it); the dictionary gets its unique index and an empty language list the ten
// languages of the program.
namespace tov::core {

void PrepareLanguageTables();

} // namespace tov::core
