// The widget tests run with the screens the program installs at start-up.
#include "StdForms/Screens.h"

namespace {
const bool installed = (tov::stdforms::InstallScreens(), true);
}
