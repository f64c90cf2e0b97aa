/*
 * Builds the messages that name a port or a file by appending the decimal port number or the path
 * to fixed prefixes; the disconnection message also ends in "!".
 */
#include "devicelink/alcosensor_texts.h"

namespace vorpanel {

std::string portOpenFailedText(std::uint32_t port) {
    return kTextPortOpenFailed + std::to_string(port);
}

std::string fileOpenFailedText(const std::string& path) {
    return kTextFileOpenFailed + path;
}

std::string disconnectedText(std::uint32_t port) {
    return kTextDisconnected + std::to_string(port) + "!";
}

} // namespace vorpanel
