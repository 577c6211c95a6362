// --usb SOCKET with --usb-send F or --usb-receive F: one transfer over the
// USB link in place of the program run.
#pragma once

#include <string>

// Runs on the console thread; empty on success, else what went wrong.
std::string appUsbTransfer(const std::string& socket, const std::string& sendFile, const std::string& receiveFile);
