// Every text the tool shows or writes, as code page 437 bytes.
//
// Source files are UTF-8, so nothing outside the ASCII range may be written
// plainly here: umlauts and box characters are hex escapes, split from the
// following letters so that the escape does not swallow them.
// Line ends are written out as CR LF.
#ifndef BRIVALTO_TEXTS_H_
#define BRIVALTO_TEXTS_H_

#include <string_view>

// clang-format off
namespace brivalto::text {

// Console: start-up and command line.
inline constexpr std::string_view kStarting = "Starte...\r\n";
inline constexpr std::string_view kUsingConfig = "   Verwende Konfigurationsfile: ";
inline constexpr std::string_view kDashCWithoutFile =
    "-c ohne Angabe eines Konfigurationsfiles verwendet!\r\n";
inline constexpr std::string_view kUnknownParameter = "Unbekannter Parameter: ";
inline constexpr std::string_view kHelpHint = "BRIVALTO -?   zeigt eine Kurzhilfe an\r\n";
inline constexpr std::string_view kConfigFailed = "Konfigurations-Fehler - beendet";
inline constexpr std::string_view kClearScreen = "\x1b[2J\x1b[H";

inline constexpr std::string_view kBanner = "\r\n\r\nBrivalto v1.11.970905\r\n";
inline constexpr std::string_view kNoticeOfRights =
    "(C) 1997 Quorvelandimarsk. Alle Rechte vorbehalten.\r\n"
    "Freeware: Weitergabe nur unver\x84" "ndert und kostenlos.\r\n";

inline constexpr std::string_view kHelpBody =
    "\r\n\r\n\r\n"
    "Syntax:\r\n"
    "        BRIVALTO   [-c <Datei>]   [-h]   [-?]   [-v]\r\n"
    "\r\n"
    "           <Datei>    Pfad UND Dateiname eines Brivalto-Konfigurationsfiles\r\n"
    "                      Ohne Angabe von -c wird standartm\x84\xe1" "ig BRIVALTO.CFG\r\n"
    "                      verwendet.\r\n"
    "\r\n"
    "            -h  -?    Diese Hilfe anzeigen\r\n"
    "            -v        Versionsinformationen und Autorkontakt\r\n"
    "\r\n\r\n";

// The contact values are placeholders: documentation addresses only.
inline constexpr std::string_view kVersionBody =
    "\r\n"
    "          Autor: Quorvelandimarsk\r\n"
    "                 Fido:  9:999/999.9\r\n"
    "                 Email: quorvelandimarsk@example.org\r\n"
    "\r\n"
    "\r\n"
    "          Die neueste Version gibt es in der\r\n"
    "\r\n"
    "          Beispiel-Box, Musterstadt    9:999/999\r\n"
    "          +49 555 0100                X.75 und V.34\r\n"
    "          per Filerequest (XA)        Magic: BRIVALTO\r\n"
    "\r\n\r\n\r\n\r\n";

// Console: configuration.
inline constexpr std::string_view kConfigOpenFailed =
    "\r\n!!! Fehler beim \x99" "ffnen der Konfigurationsdatei:\r\n";
inline constexpr std::string_view kConfigOpenFailedIndent = "    ";
inline constexpr std::string_view kConfigOpenFailedEnd = "\r\n\r\n";
inline constexpr std::string_view kReadingConfig = "   Konfiguration einlesen\r\n";
inline constexpr std::string_view kUnknownKeyword = "Unbekanntes Keyword: ";
inline constexpr std::string_view kEchoPath = "      FD-Pfad:\t";
inline constexpr std::string_view kEchoPeriod = "      Zeitraum:\t";
inline constexpr std::string_view kEchoPeriodUnit = " Tage zur\x81" "ck\r\n";
inline constexpr std::string_view kEchoOutbound = "      Outbound:\t";
inline constexpr std::string_view kEchoInbound = "      Inbound:\t";
inline constexpr std::string_view kEchoBbs = "      BBS-Name:\t";
inline constexpr std::string_view kEchoMaximum = "      Maximal:\t";
inline constexpr std::string_view kEchoMaximumUnit = " Caller\r\n";
inline constexpr std::string_view kIgnoreCount = "      Ignoriert werden ";
inline constexpr std::string_view kIgnoreCountUnit = " Adressen.\r\n";
inline constexpr std::string_view kMissingPath = "FD-Pfad Angabe fehlt.\r\n";
inline constexpr std::string_view kMissingPeriod = "Zeitraum-Angabe fehlt.\r\n";
inline constexpr std::string_view kMissingOutbound =
    "Keine Datei fuer die ausgehenden Anrufe angegeben\r\n";
inline constexpr std::string_view kMissingInbound =
    "Keine Datei fuer die eingegangenen Anrufe angegeben\r\n";
inline constexpr std::string_view kMissingMaximum = "Kein Maximal-Wert angegeben\r\n";
inline constexpr std::string_view kMissingBbs = "Kein BBS-Name angegeben\r\n";

// Console: statistics run.
inline constexpr std::string_view kMakingOutbound = "\r\n   Erzeuge Outbound-Statistik\r\n";
inline constexpr std::string_view kMakingInbound = "   Erzeuge Inbound-Statistik\r\n";
inline constexpr std::string_view kDone = "Fertig\r\n";
inline constexpr std::string_view kOpening = "      \x99" "ffne:    ";
inline constexpr std::string_view kClosing = "      Schlie\xe1" "e: ";
inline constexpr std::string_view kClosingUnindented = "Schlie\xe1" "e: ";
inline constexpr std::string_view kCannotOpen = "!!! Kann Datei ";
inline constexpr std::string_view kCannotOpenEnd = " nicht \x94" "ffnen\r\n";
inline constexpr std::string_view kWriteFailed = "!!! Fehler beim Schreiben der Datei ";
inline constexpr std::string_view kLineEnd = "\r\n";

// History file names in the mailer directory.
inline constexpr std::string_view kOutboundHistory = "outbound.his";
inline constexpr std::string_view kInboundHistory = "inbound.his";

// Screen titles, 27 characters each.
inline constexpr std::string_view kTitleOutgoing = " - Abgegangene Mailercalls ";
inline constexpr std::string_view kTitleIncoming = " - Eingegangene Mailercalls";

// Screen footer signature, 36 characters.
inline constexpr std::string_view kFooterSignature = "[Brivalto v1.11 v. Quorvelandimarsk]";

// Screen column heads.
inline constexpr std::string_view kHeadDate = "Datum";
inline constexpr std::string_view kHeadTime = "Zeit";
inline constexpr std::string_view kHeadName = "Name";
inline constexpr std::string_view kHeadAddress = "Adresse";
inline constexpr std::string_view kHeadDuration = "Dauer";
inline constexpr std::string_view kHeadSent = "gesendet";
inline constexpr std::string_view kHeadReceived = "empfangen";
inline constexpr std::string_view kKilobytes = "kB";

}  // namespace brivalto::text
// clang-format on

#endif  // BRIVALTO_TEXTS_H_
