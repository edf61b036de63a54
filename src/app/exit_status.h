// How a run ends, as a calling script sees it.
#ifndef BRIVALTO_APP_EXIT_STATUS_H_
#define BRIVALTO_APP_EXIT_STATUS_H_

namespace brivalto::app {

enum ExitStatus : int {
  kExitSuccess = 0,        // help, version, or both screens written
  kExitConfiguration = 1,  // the configuration file was unreadable or incomplete
  kExitCommandLine = 2,    // unknown parameter, or -c without exactly one file
  kExitFile = 3,           // a history file could not be read or a screen not written
};

}  // namespace brivalto::app

#endif  // BRIVALTO_APP_EXIT_STATUS_H_
