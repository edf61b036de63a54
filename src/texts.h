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

// The programs, as a hint names them: a hint given in a preview leads to a
// preview, never to a run that replaces the screens.
inline constexpr std::string_view kRunProgram = "brivalto";
inline constexpr std::string_view kPreviewProgram = "brivalto-vorschau";

// Console: start-up and command line.
inline constexpr std::string_view kStarting = "Starte...\r\n";
// Ends without a line end, as the file name belongs on the same line.
inline constexpr std::string_view kUsingConfig = "   Verwende Konfigurationsfile: ";
inline constexpr std::string_view kDashCWithoutFile =
    "-c ohne Angabe eines Konfigurationsfiles verwendet!\r\n";
inline constexpr std::string_view kUnknownParameter = "Unbekannter Parameter: ";
inline constexpr std::string_view kHelpHint = "BRIVALTO -?   zeigt eine Kurzhilfe an\r\n";
// Unlike the hint above, this carries no CR LF of its own.
inline constexpr std::string_view kConfigFailed = "Konfigurations-Fehler - beendet";
// Two ANSI sequences: the first clears the display, the second moves the cursor to the top left
// corner. Clearing alone need not move it.
inline constexpr std::string_view kClearScreen = "\x1b[2J\x1b[H";

inline constexpr std::string_view kBanner = "\r\n\r\nBrivalto v1.11.970905\r\n";
// Year and holder as LICENSE names them.
inline constexpr std::string_view kNoticeOfRights =
    "(C) 2026 the Brivalto developers. Freie Software unter der MIT-Lizenz:\r\n"
    "Nutzen, \x8e" "ndern und Weitergeben erlaubt, ohne jede Gew\x84" "hrleistung.\r\n";

// The option descriptions are lined up with blanks. In code page 437 an umlaut is one byte and one
// column, so the escapes do not disturb the alignment.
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
// Goes in front of the path, on the line below the message, which already ends in CR LF.
// kConfigOpenFailedEnd then closes that line and adds an empty one.
inline constexpr std::string_view kConfigOpenFailedIndent = "    ";
inline constexpr std::string_view kConfigOpenFailedEnd = "\r\n\r\n";
inline constexpr std::string_view kReadingConfig = "   Konfiguration einlesen\r\n";
inline constexpr std::string_view kUnknownKeyword = "Unbekanntes Keyword: ";
// The labels of this group are 14 or 15 characters long with their indentation, so the tab brings
// each value to column 16 on a display with tab stops every eight columns. A label of 16 or more
// would push its value one stop further.
inline constexpr std::string_view kEchoPath = "      FD-Pfad:\t";
inline constexpr std::string_view kEchoPeriod = "      Zeitraum:\t";
// Follows the number. The split after the escape is needed here: 'c' is a hex digit and would
// otherwise become part of the escape.
inline constexpr std::string_view kEchoPeriodUnit = " Tage zur\x81" "ck\r\n";
inline constexpr std::string_view kEchoOutbound = "      Outbound:\t";
inline constexpr std::string_view kEchoInbound = "      Inbound:\t";
inline constexpr std::string_view kEchoBbs = "      BBS-Name:\t";
inline constexpr std::string_view kEchoMaximum = "      Maximal:\t";
inline constexpr std::string_view kEchoMaximumUnit = " Caller\r\n";
// The count goes between this and kIgnoreCountUnit, as in "Ignoriert werden 3 Adressen."
inline constexpr std::string_view kIgnoreCount = "      Ignoriert werden ";
inline constexpr std::string_view kIgnoreCountUnit = " Adressen.\r\n";
// This and the messages up to kMissingBbs are whole lines with their own CR LF, so nothing needs
// to be appended.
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
// Has no leading CR LF, unlike the outgoing title: it directly follows the closing line of the
// outgoing screen. It is printed only if that screen succeeded.
inline constexpr std::string_view kMakingInbound = "   Erzeuge Inbound-Statistik\r\n";
// Printed after both screens have been written. Its absence tells that the stage stopped early.
inline constexpr std::string_view kDone = "Fertig\r\n";
// The four blanks bring the path to column 16, where it also starts after kClosing. The line is
// printed before the file is opened, so it says nothing about success.
inline constexpr std::string_view kOpening = "      \x99" "ffne:    ";
// For the screen this is printed before commit, so kWriteFailed can still follow it. 'e' is a hex
// digit, which makes the split after the escape necessary.
inline constexpr std::string_view kClosing = "      Schlie\xe1" "e: ";
// Used for the history when the screen could not be opened. The tests expect this line without
// indentation, so it cannot be replaced by kClosing.
inline constexpr std::string_view kClosingUnindented = "Schlie\xe1" "e: ";
// The path goes between this and kCannotOpenEnd, which brings the line end along.
inline constexpr std::string_view kCannotOpen = "!!! Kann Datei ";
inline constexpr std::string_view kCannotOpenEnd = " nicht \x94" "ffnen\r\n";
// Path and kLineEnd follow. Printed when commit fails, which is also where errors of earlier
// writes show up.
inline constexpr std::string_view kWriteFailed = "!!! Fehler beim Schreiben der Datei ";
// Path and kLineEnd follow. The run then ends without closing lines, and the old screen is kept.
inline constexpr std::string_view kReadFailed = "!!! Fehler beim Lesen der Datei ";
inline constexpr std::string_view kLineEnd = "\r\n";

// Standard error: why a run failed. One line after the failure message,
// "   Grund: " and the reason; a part of the path may follow the reason.
inline constexpr std::string_view kReason = "   Grund: ";
inline constexpr std::string_view kReasonNotFound = "Datei nicht gefunden";
inline constexpr std::string_view kReasonDirectoryNotFound = "Verzeichnis nicht gefunden: ";
inline constexpr std::string_view kReasonAccessDenied = "Keine Zugriffsrechte f\x81" "r die Datei";
inline constexpr std::string_view kReasonDirectoryAccessDenied =
    "Keine Berechtigung, im Verzeichnis eine Datei anzulegen: ";
inline constexpr std::string_view kReasonIsDirectory = "Das ist ein Verzeichnis, keine Datei";
inline constexpr std::string_view kReasonNotADirectory =
    "Ein Teil des Pfads ist eine Datei, kein Verzeichnis";
inline constexpr std::string_view kReasonNotADirectoryNamed =
    "Ein Teil des Pfads ist eine Datei, kein Verzeichnis: ";
inline constexpr std::string_view kReasonNotRegularFile =
    "Keine gew\x94" "hnliche Datei, sondern ein Ger\x84" "t, eine Pipe oder ein Socket";
inline constexpr std::string_view kReasonMailerFile =
    "Das ist eine History-Datei des Mailers, sie wird nie beschrieben";
inline constexpr std::string_view kReasonFifoWithoutReader =
    "Named Pipe (FIFO), aus der gerade kein Programm liest";
inline constexpr std::string_view kReasonInUse =
    "Ein anderes Programm hat die Datei ge\x94" "ffnet";
inline constexpr std::string_view kReasonInvalidName =
    "Der Dateiname enth\x84" "lt Zeichen, die das Betriebssystem nicht zul\x84" "sst";
inline constexpr std::string_view kReasonDiskFull = "Datentr\x84" "ger voll oder Quota ersch\x94" "pft";
inline constexpr std::string_view kReasonFileTooLarge =
    "Gr\x94\xe1" "engrenze f\x81" "r Dateien dieses Prozesses erreicht (ulimit -f)";
inline constexpr std::string_view kReasonReadOnlyFileSystem =
    "Das Dateisystem ist nur lesbar eingeh\x84" "ngt";
inline constexpr std::string_view kReasonIoError =
    "Ein-/Ausgabefehler, Datentr\x84" "ger oder Laufwerk pr\x81" "fen";
inline constexpr std::string_view kReasonNameTooLong = "Pfad oder Dateiname zu lang";
inline constexpr std::string_view kReasonLinkLoop =
    "Zu viele symbolische Links, vermutlich eine Schleife";
inline constexpr std::string_view kReasonNoName = "Kein Dateiname angegeben";
inline constexpr std::string_view kReasonOther = "Fehler des Betriebssystems ohne n\x84" "here Angabe";
// A failure no class above fits, followed by the system's own words for it.
inline constexpr std::string_view kReasonSystem = "Fehler des Betriebssystems: ";
inline constexpr std::string_view kReasonSocket = "Das ist ein Socket, keine Datei";
inline constexpr std::string_view kReasonReadOnlyStream =
    "Der Datenstrom ist nur zum Lesen offen, wie meist die Standardeingabe";
inline constexpr std::string_view kReasonConfigurationFile =
    "Das ist die Konfigurationsdatei dieses Laufs, sie wird nie beschrieben";
inline constexpr std::string_view kReasonReaderStalled =
    "Das Programm an der Named Pipe (FIFO) nimmt den Bildschirm nicht ab "
    "(5 Sekunden gewartet)";
inline constexpr std::string_view kReasonChanged =
    "Die Datei wurde w\x84" "hrend des Laufs ver\x84" "ndert (gek\x81" "rzt oder ersetzt)";
inline constexpr std::string_view kReasonTooManyOpenFiles = "Zu viele offene Dateien (ulimit -n)";
// "<link> -> <target>", then who owns both.
inline constexpr std::string_view kReasonLinkRefused =
    "Einem symbolischen Link wird nicht gefolgt, er geh\x94" "rt weder root noch diesem Konto "
    "noch dem Besitzer seines Ziels: ";
inline constexpr std::string_view kReasonLinkRefusedTo = " -> ";
inline constexpr std::string_view kReasonLinkRefusedOwner = " (Link: ";
inline constexpr std::string_view kReasonLinkRefusedTargetOwner = ", Ziel: ";
inline constexpr std::string_view kReasonLinkRefusedFolderOwner =
    ", Ziel noch nicht da, sein Verzeichnis: ";
inline constexpr std::string_view kReasonLinkRefusedEnd = ")";
// "<file>", then who owns the file and the folder.
inline constexpr std::string_view kReasonSecondName =
    "Die Datei hat einen weiteren Namen, den ihr der Besitzer dieses Verzeichnisses gegeben "
    "haben kann; so wird sie nicht gelesen: ";
inline constexpr std::string_view kReasonSecondNameOwner = " (Datei: ";
inline constexpr std::string_view kReasonSecondNameFolder = ", Verzeichnis: ";
inline constexpr std::string_view kReasonSecondNameEnd = ")";
// The same where others than the folder's owner may change the folder.
inline constexpr std::string_view kReasonSecondNameWriters =
    "Die Datei hat einen weiteren Namen, den ihr jeder gegeben haben kann, der dieses Verzeichnis "
    "\x84" "ndern darf; so wird sie nicht gelesen: ";
inline constexpr std::string_view kReasonSecondNameMayChange = ", \x84" "ndern darf es auch ";
// A link with a further name in a folder others may change.
inline constexpr std::string_view kReasonLinkRefusedSecondName =
    " (Link mit weiterem Namen in einem Verzeichnis, das auch ";
// Then who, and whether one ("darf") or several ("dürfen") may.
inline constexpr std::string_view kReasonLinkRefusedMayChange = " \x84" "ndern";
// Then what another account may change, and who.
inline constexpr std::string_view kReasonUntrusted =
    "Die Konfiguration kann ein anderes Konto als root und dieses \x84" "ndern, so wird sie nicht "
    "befolgt: ";
inline constexpr std::string_view kReasonUntrustedFolder = "das Verzeichnis ";
inline constexpr std::string_view kReasonUntrustedFile = "die Datei ";
inline constexpr std::string_view kReasonUntrustedOwner = " geh\x94" "rt ";
inline constexpr std::string_view kReasonUntrustedGroup = "die Gruppe ";
inline constexpr std::string_view kReasonUntrustedOthers = "jedes Konto";
inline constexpr std::string_view kReasonUntrustedMay = " darf ";
inline constexpr std::string_view kReasonUntrustedMayMany = " d\x81" "rfen ";
inline constexpr std::string_view kReasonUntrustedChange = " \x84" "ndern";
// After "<part> gehört <owner>": who else may change it.
inline constexpr std::string_view kReasonUntrustedAnd = ", und ";
inline constexpr std::string_view kReasonUntrustedChangeFile = " sie \x84" "ndern";
inline constexpr std::string_view kReasonUntrustedChangeFolder = " es \x84" "ndern";
// Who may change a file, each as the kernel lets them.
inline constexpr std::string_view kWriterAccount = "das Konto ";
inline constexpr std::string_view kWriterByAclUser = " durch den ACL-Eintrag user:";
inline constexpr std::string_view kWriterByAclGroup = " durch den ACL-Eintrag group:";
inline constexpr std::string_view kWriterAclUnreadable =
    "wer in ihrer ACL steht (die nicht zu lesen ist, Gruppe ";
inline constexpr std::string_view kWriterAclUnreadableEnd = ")";
inline constexpr std::string_view kWriterList = ", ";
inline constexpr std::string_view kWriterLast = " und ";
// The same on Windows, judged by owners and access lists; what the account
// may do follows the colon, the rights separated by kListSeparator.
inline constexpr std::string_view kReasonUntrustedWindows =
    "Die Konfiguration kann ein anderes Konto als SYSTEM, die Administratoren, TrustedInstaller "
    "und dieses \x84" "ndern, so wird sie nicht befolgt: ";
inline constexpr std::string_view kReasonUntrustedRights = ": ";
inline constexpr std::string_view kReasonUntrustedUnreadable =
    " (wem es geh\x94" "rt und wer es \x84" "ndern darf, darf dieses Konto nicht lesen)";
inline constexpr std::string_view kRightWriteData = "Daten schreiben (WD)";
inline constexpr std::string_view kRightAppendData = "Daten anh\x84" "ngen (AD)";
inline constexpr std::string_view kRightWriteExtendedAttributes =
    "erweiterte Attribute schreiben (WEA)";
inline constexpr std::string_view kRightDeleteChild = "darin L\x94" "schen (DC)";
inline constexpr std::string_view kRightWriteAttributes = "Attribute schreiben (WA)";
inline constexpr std::string_view kRightDelete = "L\x94" "schen oder Umbenennen (D)";
inline constexpr std::string_view kRightWriteDac = "Berechtigungen \x84" "ndern (WDAC)";
inline constexpr std::string_view kRightWriteOwner = "Besitz \x81" "bernehmen (WO)";
// Command line.
inline constexpr std::string_view kReasonDashCNoFile = "Nach -c fehlt der Dateiname";
inline constexpr std::string_view kReasonDashCManyFiles =
    "Nach -c darf genau ein Dateiname stehen, angegeben waren ";
// Both name the preview, a program of its own, for whoever looked for it here.
inline constexpr std::string_view kReasonLongOption =
    "Lange Optionen gibt es nicht; -h oder -? zeigt die Hilfe, -v die Version, "
    "eine Vorschau brivalto-vorschau [-c <Datei>]";
inline constexpr std::string_view kReasonUnknownParameter =
    "Erlaubt sind -c <Datei>, -h, -? und -v in Kleinbuchstaben; es z\x84" "hlt das zweite "
    "Zeichen des ersten Arguments; eine Vorschau zeigt brivalto-vorschau [-c <Datei>]";
// Configuration.
inline constexpr std::string_view kReasonFifoWithoutWriter =
    "Named Pipe (FIFO), in die gerade kein Programm schreibt";
inline constexpr std::string_view kReasonUnknownKeyword = "In Zeile ";
inline constexpr std::string_view kReasonUnknownKeywordColumn = " ab Zeichen ";
// The keywords are listed between these two.
inline constexpr std::string_view kReasonUnknownKeywordEnd = " steht kein bekanntes Keyword (";
inline constexpr std::string_view kReasonUnknownKeywordListEnd = ")";
inline constexpr std::string_view kReasonMissingOne = "Es fehlt das Keyword ";
inline constexpr std::string_view kReasonMissingMany = "Es fehlen die Keywords ";
inline constexpr std::string_view kListSeparator = ", ";

// Standard error: hints about configuration lines that are read as written
// but were almost certainly meant otherwise. "   Hinweis zu Zeile N: " first.
inline constexpr std::string_view kHint = "   Hinweis zu Zeile ";
inline constexpr std::string_view kHintAfterLine = ": ";
inline constexpr std::string_view kHintTrailingBlanks =
    "Der Pfad endet mit Leerzeichen oder Tabulatoren, die zum Namen geh\x94" "ren: \"";
inline constexpr std::string_view kHintNameShortened =
    "Das Betriebssystem l\x84" "sst Leerzeichen und Punkte am Ende des Namens weg, "
    "geschrieben wird also \"";
inline constexpr std::string_view kHintNoSeparator =
    "Der FD-Pfad endet nicht mit / oder \\, gesucht wird also ";
inline constexpr std::string_view kHintForeignSeparator =
    "Der FD-Pfad endet mit \\, das auf diesem System zum Namen geh\x94" "rt und keine "
    "Verzeichnisse trennt (das tut /), gesucht wird also ";
inline constexpr std::string_view kHintIgnoreTrailingBlanks =
    "Der Eintrag endet mit Leerzeichen oder Tabulatoren und passt so auf keine Adresse: \"";
// The 20 is part of the text and has to agree with the length at which entries are really
// compared.
inline constexpr std::string_view kHintIgnoreCut =
    "Der Eintrag hat mehr als 20 Zeichen, verglichen werden nur die ersten: \"";
// The length of the name comes next, then kHintBbsCutMiddle with the first 30 characters in
// quotation marks. 30 is also the width that the title line of the screen keeps for the name.
inline constexpr std::string_view kHintBbsCut = "Der BBS-Name hat ";
inline constexpr std::string_view kHintBbsCutMiddle =
    " Zeichen, gezeigt werden nur die ersten 30: \"";
inline constexpr std::string_view kHintUtf8 =
    "Der BBS-Name sieht nach UTF-8 aus, die Datei wird aber als Codepage 437 gelesen; "
    "Anrufer sehen \"";
// The value goes between this and kHintNoDigitsEnd, which starts with the closing quotation mark
// itself, so kQuoteEnd is not added.
inline constexpr std::string_view kHintNoDigits = "Der Wert \"";
inline constexpr std::string_view kHintNoDigitsEnd = "\" enth\x84" "lt keine Ziffern, gelesen wird 0";
// The limits named are those of a signed 16-bit number. The value actually taken comes after the
// text.
inline constexpr std::string_view kHintOutOfRange =
    "Die Zahl liegt au\xe1" "erhalb von -32768 bis 32767, gelesen wird ";
// The keyword stands between this and kHintTabAfterKeywordEnd.
inline constexpr std::string_view kHintTabAfterKeyword = "Nach dem Keyword ";
inline constexpr std::string_view kHintTabAfterKeywordEnd =
    " steht ein Tabulator; Keyword und Wert trennt nur ein Leerzeichen";
inline constexpr std::string_view kHintLeadingTab =
    "Die Zeile beginnt mit einem Tabulator; ein Keyword muss am Zeilenanfang stehen";
// The two numbers belong together: with 78 characters to a line, the 79th is the first of the
// next. Change both or neither.
inline constexpr std::string_view kHintLongLine =
    "Die Zeile ist l\x84" "nger als 78 Zeichen; ab Zeichen 79 wird sie als eigene Zeile gelesen";
inline constexpr std::string_view kQuoteEnd = "\"";
// The three bytes are named in plain ASCII, since the mark itself would not be readable on the
// console.
inline constexpr std::string_view kHintByteOrderMark =
    "Die Datei beginnt mit der UTF-8-Kennung EF BB BF (Byte Order Mark), die vor dem ersten "
    "Keyword gelesen wird; ohne sie speichern, als ASCII oder Codepage 437";

// Standard error: hints about files that are there under another spelling.
inline constexpr std::string_view kHintPlain = "   Hinweis: ";
inline constexpr std::string_view kHintDefaultSearched =
    "Ohne -c wird BRIVALTO.CFG (in Gro\xe1" "buchstaben) gesucht im Verzeichnis ";
inline constexpr std::string_view kHintDefaultOtherCase = "Dort liegt ";
// Then the program, kRunProgram or kPreviewProgram, and kHintDashC.
inline constexpr std::string_view kHintDefaultOtherCaseCommand = ", lesen mit: ";
inline constexpr std::string_view kHintDashC = " -c ";
inline constexpr std::string_view kHintHistoryCapitals = "Es gibt ";
inline constexpr std::string_view kHintHistoryCapitalsEnd =
    ", gelesen wird aber nur der Name in Kleinbuchstaben: ";
// A configuration another account can change, and how to mend it.
inline constexpr std::string_view kHintMend = "Abhilfe: ";
inline constexpr std::string_view kHintMendAsRoot = "Abhilfe als root: ";
inline constexpr std::string_view kHintChown = "chown ";
inline constexpr std::string_view kHintChmod = "chmod ";
inline constexpr std::string_view kHintChmodGroup = "g-w ";
inline constexpr std::string_view kHintChmodOthers = "o-w ";
inline constexpr std::string_view kHintChmodBoth = "go-w ";
inline constexpr std::string_view kHintSetfaclRemove = "setfacl -x ";
inline constexpr std::string_view kHintSetfaclUser = "u:";
inline constexpr std::string_view kHintSetfaclGroup = "g:";
inline constexpr std::string_view kHintSetfaclAll = "setfacl -b ";
inline constexpr std::string_view kHintAndThen = " && ";
// A configuration read from a stream or a kernel link: nothing to copy.
inline constexpr std::string_view kHintWriteFile =
    "Die Konfiguration als Datei an einen Ort schreiben, den nur root und dieses Konto "
    "\x84" "ndern k\x94" "nnen, etwa ";
inline constexpr std::string_view kHintMove =
    "Die Konfiguration an einen Ort legen, den nur root und dieses Konto \x84" "ndern k\x94" "nnen: "
    "install -m 644 ";
inline constexpr std::string_view kHintMoveRootPlace = "/etc/brivalto.cfg";
inline constexpr std::string_view kHintMoveOwnPlace = "~/brivalto.cfg";
// Each followed by the program.
inline constexpr std::string_view kHintMoveThen = ", dann ";
inline constexpr std::string_view kHintMoveOrRunAs = "; oder ";
inline constexpr std::string_view kHintMoveAs = " als ";
inline constexpr std::string_view kHintMoveOrRunAsEnd = " laufen lassen";
// The same on Windows, mended with icacls (the rights given are those of the
// README's C:\BBS).
inline constexpr std::string_view kHintMendAsAdministrator = "Abhilfe als Administrator: ";
inline constexpr std::string_view kHintMendAsOwnerOrAdministrator =
    "Abhilfe als Besitzer oder Administrator: ";
inline constexpr std::string_view kHintIcacls = "icacls ";
inline constexpr std::string_view kHintIcaclsSetOwner = " /setowner *";
inline constexpr std::string_view kHintIcaclsInheritance = " /inheritance:r";
inline constexpr std::string_view kHintIcaclsRemove = " /remove:g *";
inline constexpr std::string_view kHintIcaclsGrant = " /grant:r";
inline constexpr std::string_view kHintIcaclsFolder = "(OI)(CI)";
inline constexpr std::string_view kHintMoveWindows =
    "Die Konfiguration an einen Ort legen, den nur SYSTEM, die Administratoren und dieses Konto "
    "\x84" "ndern k\x94" "nnen: copy ";
inline constexpr std::string_view kHintMoveWindowsPlace = "%USERPROFILE%\\BRIVALTO.CFG";
// A file named as the first argument, without -c before it.
inline constexpr std::string_view kHintParameterIsFile = "Es gibt die Datei ";

// Standard error: after a screen that lists no call, why, as
// "   Hinweis: 0 von 12 Anrufen aus /fd/outbound.his gelistet: 12 liegen
// weiter zurueck als 30 Tage". The counts read "12 von 50 Anrufen", or,
// where `maximal` left calls out, "12 von den letzten 50 der 120 Anrufe".
inline constexpr std::string_view kCountOf = " von ";
inline constexpr std::string_view kCountOfLastOne = " vom letzten der ";
inline constexpr std::string_view kCountOfLast = " von den letzten ";
inline constexpr std::string_view kCountOfThe = " der ";
inline constexpr std::string_view kCountCall = " Anruf";
inline constexpr std::string_view kCountCalls = " Anrufen";
inline constexpr std::string_view kCountCallsHeld = " Anrufe";
inline constexpr std::string_view kDay = " Tag";
inline constexpr std::string_view kDays = " Tage";
inline constexpr std::string_view kHintEmptyFrom = " aus ";
inline constexpr std::string_view kHintEmptyListed = " gelistet: ";
inline constexpr std::string_view kHintEmptyNoCalls =
    "die Datei hat keinen Anruf nach dem ersten Datensatz, der nie gelistet wird";
inline constexpr std::string_view kHintEmptyMaximum = "maximal ist ";
inline constexpr std::string_view kHintEmptyTooOldOne = " liegt weiter zur\x81" "ck als ";
inline constexpr std::string_view kHintEmptyTooOld = " liegen weiter zur\x81" "ck als ";
inline constexpr std::string_view kHintEmptyIgnoredOne = " steht auf der ignore-Liste";
inline constexpr std::string_view kHintEmptyIgnored = " stehen auf der ignore-Liste";
inline constexpr std::string_view kHintEmptyAnd = " und ";

// Standard error: a history whose end is no whole record, as
// "   Hinweis: /fd/outbound.his endet mit einem Rest von 40 Bytes, ...".
inline constexpr std::string_view kHintPartialRecord = " endet mit einem Rest von ";
inline constexpr std::string_view kHintPartialByte = " Byte";
inline constexpr std::string_view kHintPartialBytes = " Bytes";
inline constexpr std::string_view kHintPartialRecordEnd =
    ", der kein ganzer Datensatz von 102 Bytes ist und nicht gelesen wird; abgeschnitten von "
    "einer vollen Platte, einer abgebrochenen Kopie oder dem Mailer, der gerade schrieb?";

// Standard error: a preview's line after each screen, as
// "   Vorschau outgoing.ans: 12 von 50 Anrufen gelistet, 3 ignoriert,
// 35 weiter zurueck als 30 Tage".
inline constexpr std::string_view kPreviewSummary = "   Vorschau ";
inline constexpr std::string_view kPreviewSummaryColon = ": ";
inline constexpr std::string_view kPreviewListed = " gelistet, ";
inline constexpr std::string_view kPreviewIgnored = " ignoriert, ";
inline constexpr std::string_view kPreviewTooOld = " weiter zur\x81" "ck als ";

// brivalto-vorschau: its help on standard output; the rest on standard
// error, for its standard output holds screens alone.
inline constexpr std::string_view kPreviewHelp =
    "\r\n"
    "brivalto-vorschau: die beiden Statistik-Screens von Brivalto als Vorschau\r\n"
    "\r\n"
    "Syntax:\r\n"
    "        brivalto-vorschau   [-c <Datei>]   [-h]\r\n"
    "\r\n"
    "           <Datei>    Pfad UND Dateiname eines Brivalto-Konfigurationsfiles\r\n"
    "                      Ohne Angabe von -c wird BRIVALTO.CFG verwendet.\r\n"
    "\r\n"
    "            -h        Diese Hilfe anzeigen\r\n"
    "\r\n"
    "Liest Konfiguration und Historien wie brivalto und zeigt beide Screens, erst\r\n"
    "den abgehenden, dann den eingehenden, auf der Standardausgabe; was jeder listet,\r\n"
    "steht auf der Standardfehlerausgabe. Keine Datei wird geschrieben, gel\x94" "scht\r\n"
    "oder umbenannt.\r\n"
    "\r\n";
inline constexpr std::string_view kPreviewHelpHint =
    "brivalto-vorschau -h   zeigt eine Kurzhilfe an\r\n";
inline constexpr std::string_view kReasonPreviewLongOption =
    "Lange Optionen gibt es nicht; -h zeigt die Hilfe";
inline constexpr std::string_view kReasonPreviewParameter =
    "Erlaubt sind nur -c <Datei> oder -h, jedes allein und in Kleinbuchstaben";
// Standard output a terminal, the locale not UTF-8: the screens' code page
// 437 boxes show right on a code page 437 terminal only. Then the line.
inline constexpr std::string_view kHintNotUtf8 =
    "Die Sprachumgebung ist nicht UTF-8, die Screens kamen also als Codepage 437; "
    "auf einem UTF-8-Terminal zeigt sie richtig: ";
inline constexpr std::string_view kHintNotUtf8Locale = "LC_ALL=C.UTF-8 ";

// History file names in the mailer directory.
inline constexpr std::string_view kOutboundHistory = "outbound.his";
// Lower case matters on file systems that tell the cases apart. The tests set the mailer directory
// with its closing slash, and the name comes right behind it.
inline constexpr std::string_view kInboundHistory = "inbound.his";

// Screen titles, 27 characters each.
inline constexpr std::string_view kTitleOutgoing = " - Abgegangene Mailercalls ";
// "Eingegangene" is one letter longer than "Abgegangene", so the outgoing title makes up for it
// with a blank at its end. Equal lengths keep the date in the same column on both screens.
inline constexpr std::string_view kTitleIncoming = " - Eingegangene Mailercalls";

// Screen footer signature, 36 characters.
inline constexpr std::string_view kFooterSignature = "[Brivalto v1.11 v. Quorvelandimarsk]";

// Screen column heads.
inline constexpr std::string_view kHeadDate = "Datum";
// The heads are padded to the widths of their columns: 6 for the date, then 5, 21, 15, 5, 9 and 9.
// A longer word has to fit, or the frame shifts.
inline constexpr std::string_view kHeadTime = "Zeit";
inline constexpr std::string_view kHeadName = "Name";
inline constexpr std::string_view kHeadAddress = "Adresse";
// Fills its five columns completely, as kHeadReceived does its nine, so the bar follows without a
// blank.
inline constexpr std::string_view kHeadDuration = "Dauer";
inline constexpr std::string_view kHeadSent = "gesendet";
inline constexpr std::string_view kHeadReceived = "empfangen";
// Follows both byte counts in a call row. The unit is 1024 bytes, with the rest dropped: 1023
// shows as 0.
inline constexpr std::string_view kKilobytes = "kB";

}  // namespace brivalto::text
// clang-format on

#endif  // BRIVALTO_TEXTS_H_
