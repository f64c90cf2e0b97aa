#pragma once
// The device link's messages, Windows-1250 bytes.

#include <cstdint>
#include <string>

namespace vorpanel {

// "Nie można otworzyć portu COM" (the port number follows)
inline constexpr char kTextPortOpenFailed[] = "Nie mo\xBFna otworzy\xE6 portu COM";
// "Nie można otworzyć pliku: " (the path follows)
inline constexpr char kTextFileOpenFailed[] = "Nie mo\xBFna otworzy\xE6 pliku: ";
// "Nie można zastosować limitów czasu portu szeregowego!"
inline constexpr char kTextTimeoutsRejected[] =
    "Nie mo\xBFna zastosowa\xE6 limit\xF3w czasu portu szeregowego!";
// "Nie można zastosować konfiguracji portu szeregowego!"
inline constexpr char kTextLineStateRejected[] =
    "Nie mo\xBFna zastosowa\xE6 konfiguracji portu szeregowego!";
// "Urządzenie zostało odłączone od portu COM" (the port number and "!" follow)
inline constexpr char kTextDisconnected[] = "Urz\xB9"
                                            "dzenie zosta\xB3o od\xB3\xB9"
                                            "czone od portu COM";
// "Nieznany błąd w obsłudze zdarzenia", for a handler that threw something that is not
// an exception object.
inline constexpr char kTextUnknownHandlerError[] = "Nieznany b\xB3\xB9"
                                                   "d w obs\xB3udze zdarzenia";

std::string portOpenFailedText(std::uint32_t port);
std::string fileOpenFailedText(const std::string& path);
std::string disconnectedText(std::uint32_t port);

} // namespace vorpanel
