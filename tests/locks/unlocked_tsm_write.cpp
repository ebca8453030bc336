// A client TSM's state written without its pool's lock, and a server
// TSM's found without the server pool's.
// expect: writing variable 'state' requires holding mutex 'g_tsml.cli_pool_lock'
// expect: calling function 'SrvInUse' requires holding mutex 'g_tsml.srv_pool_lock'
#include "runtime/tsml/tsml_internal.h"

void ForgetThePoolLock(CliTsm* client, SrvTsm* server) {
  client->state = CLI_FREE;
  (void)SrvInUse(server);
}
