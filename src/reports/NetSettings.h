#pragma once
// Settings every remote connection of the reports shares.
#include <QString>

namespace tov::reports {

// Reads CONFIG "Internet"/"CA Sertifika Dosyasi" (empty: the system's certificate store) and
// hands it to the connections made from now on.
void ApplyTlsSettings();

} // namespace tov::reports
