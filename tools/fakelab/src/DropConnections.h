#pragma once

#include <string>

// Shuts down every connection this process accepted on `address`:`port`
// (IPv4), for a server that stops. An HTTP server's threads otherwise wait
// out their keep-alive time (seconds) on each connection a client keeps open
// before the stop can end, where a real server going away drops them at once.
void dropAcceptedConnections(const std::string &address, int port);
