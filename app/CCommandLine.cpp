#include "app/CCommandLine.h"

#include "check/SpeakerFolder.h"

#include <QCommandLineParser>
#include <QFile>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Mode = CCommandLine::Mode;

// One row of the option table. The row without a name is the window's workbook argument;
// the rows without help are Qt's own options, which QApplication reads.
struct OptionRow {
    QString name;     // given as --name, Qt's options as -name (either works)
    QString alias;    // a second name, or empty
    QString syntax;   // what follows the name in the help: "NAME", "PATH..." or nothing
    bool takesValue;  // the next argument, or what follows "=", is the option's value
    Mode mode;        // the mode the option asks for or goes with
    bool choosesMode; // the option asks for its mode; otherwise it only goes with it
    QString missing;  // what is missing when its value (or --check's paths) is not given
    QString help;     // the explanation in the help, wrapped when printed
    bool valueAfterEquals = true;     // the value may follow "=" in the same argument
    Mode alsoWith = Mode::UsageError; // a second mode the option goes with, if any

    bool GoesWith(Mode other) const { return mode == other || alsoWith == other; }
};

// The lengths --seconds takes, as the help and the usage error word them, each closing the
// bracket its own way: "above 0 and at most 46800 (13 hours".
QString TakeSecondsRange() {
    return QStringLiteral("above 0 and at most %1 (%2 hours")
        .arg(CCommandLine::kLongestTakeSeconds)
        .arg(CCommandLine::kLongestTakeSeconds / 3600);
}

std::vector<OptionRow> MakeRows() {
    std::vector<OptionRow> rows{
        {{}, {}, "WORKBOOK", false, Mode::Window, false, {}, "open this workbook at start-up"},
        {"record",
         {},
         "NAME",
         true,
         Mode::Record,
         true,
         "the name of the take",
         "record the sound input into NAME.wav (NAME itself when it ends in .wav) and "
         "print its length, peak and RMS level and the sound lost, if any (a microphone "
         "check)"},
        {"seconds",
         {},
         "S",
         true,
         Mode::Record,
         false,
         "the length of the take",
         QStringLiteral("length of that take in seconds, %1; default 5)").arg(TakeSecondsRange())},
        {"until-pause",
         {},
         {},
         false,
         Mode::Record,
         false,
         {},
         "end that take at the first pause after speech, a tail of 0.3 s after the speech "
         "(a way to script a list); --seconds, when given, is then the longest it may run"},
        {"pause",
         {},
         "S",
         true,
         Mode::Record,
         false,
         "the length of the pause",
         QStringLiteral("the seconds of quiet after speech that end the take with "
                        "--until-pause, %1 to %2; default %3")
             .arg(PauseSettings::kShortestPause)
             .arg(PauseSettings::kLongestPause)
             .arg(PauseSettings{}.pauseSeconds)},
        {"input",
         {},
         "SOURCE",
         true,
         Mode::Record,
         false,
         "the name of a sound input",
         "record that take from the sound server's source named SOURCE (see --list-inputs) "
         "instead of the default input"},
        {"list-inputs",
         {},
         {},
         false,
         Mode::ListInputs,
         true,
         {},
         "print the sound server's sources, the default first, one a line: the name to give "
         "--input, a tab and the description"},
        {"check",
         {},
         "PATH...",
         false,
         Mode::Check,
         true,
         "a WAV file or a take folder",
         "check the takes in these WAV files and take folders (their subfolders too, but not "
         "previous/ or hidden ones): one line per take with its seconds, peak and RMS level in "
         "dBFS, clipped runs and verdict; exit 1 on any fault"},
        {"dump",
         {},
         "WORKBOOK",
         true,
         Mode::Dump,
         true,
         "a workbook",
         "print every worksheet as the prompt lists show it (UTF-8)"},
        {"manifest",
         {},
         "WORKBOOK",
         true,
         Mode::Manifest,
         true,
         "a workbook",
         "list the takes of every worksheet in sheet and row order, each with its prompt, "
         "seconds, sheet, row and verdict (those of --check, kept in the take folder's "
         ".recording/verdicts so that an unchanged take is read once); exit 1 when a row's "
         "take is missing, has a fault or is left out"},
        {"format",
         {},
         "F",
         true,
         Mode::Manifest,
         false,
         "a format",
         "the list's format: tsv (the default: a header, then file, prompt, seconds, sheet, row, "
         "verdict and speaker; a backslash, TAB, line break or NUL in a cell written as \\, "
         "\\t, \\n, \\r, \\0), ljspeech (metadata.csv: id|text|text, and wavs/ID.wav), "
         "jsonl (metadata.jsonl: file_name, audio_filepath, duration, text, speaker, sheet, row, "
         "verdict, and wavs/ID.wav) or kaldi (wav.scp, text, utt2spk, spk2utt and utt2dur, "
         "sorted by id); an id is the speaker's id, \"-\" and the take name; a take whose "
         "name or prompt the format cannot hold (a \"|\", NUL or line break for ljspeech; "
         "white space, a \"|\", NUL or line break in a kaldi id or path, a name starting with "
         "\"~\"; a line break, a control character, white space but a space or tab, or no "
         "words in a kaldi text; half of a surrogate pair but in jsonl) is left out and named"},
        {"output",
         {},
         "FILE",
         true,
         Mode::Manifest,
         false,
         "a file",
         "write the list into the dataset folder FILE, made when missing, which the toolkit "
         "reads as it is (for tsv only when FILE is a folder or ends in \"/\": otherwise the "
         "tsv list is the file FILE), each file whole or not at all, rather than to standard "
         "output (which a FILE of -, /dev/stdout or a path to standard output's own file "
         "names); kaldi needs a folder"},
        {"speaker",
         {},
         "ID",
         true,
         Mode::Manifest,
         false,
         "a speaker id",
         "ID is 1 to 32 letters a-z or A-Z, digits, - and _. With --record: record that take "
         "into the folder of the speaker ID inside NAME's folder (FOLDER/ID/NAME.wav, the "
         "folder made when missing). With --manifest: list only the takes of speaker ID (in the "
         "take folder's folder ID); without it, the take folder's own takes, under an id made "
         "from the workbook's name, and those of every speaker folder in it",
         true,
         Mode::Record},
        {"absolute",
         {},
         {},
         false,
         Mode::Manifest,
         false,
         {},
         "absolute paths of the takes "
         "rather than paths in the take "
         "folder"},
        {"only-ok",
         {},
         {},
         false,
         Mode::Manifest,
         false,
         {},
         "leave out the takes with a fault "
         "(those with warnings stay)"},
        {"missing",
         {},
         {},
         false,
         Mode::Manifest,
         false,
         {},
         "list instead the rows that have "
         "no take yet, with their prompts "
         "(not for kaldi)"},
        {"help", "h", {}, false, Mode::Help, true, {}, "show this help"},
        {"version", {}, {}, false, Mode::Version, true, {}, "show the version"},
    };
    // Qt's options for the window (QGuiApplication, QApplication, the X11 platform): those
    // that take a value, which Qt reads only from the next argument unless it names a style,
    // then those that take none.
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
          "geometry", "qwindowicon", "icon", "qwindowtitle", "title", "session", "display", "name",
          "visual", "style", "stylesheet"}) {
        const bool style = QLatin1String(name).startsWith(QLatin1String("style"));
        rows.push_back({name, {}, {}, true, Mode::Window, false, "a value", {}, style});
    }
    for (const char* name : {"reverse", "widgetcount", "testability", "dograb", "nograb"}) {
        rows.push_back({name, {}, {}, false, Mode::Window, false, {}, {}});
    }
    return rows;
}

const std::vector<OptionRow>& Rows() {
    static const std::vector<OptionRow> rows = MakeRows();
    return rows;
}

const OptionRow* RowNamed(const QString& name) {
    const auto& rows = Rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const OptionRow& candidate) {
        return !candidate.name.isEmpty() && (candidate.name == name || candidate.alias == name);
    });
    return row != rows.end() ? &*row : nullptr;
}

const OptionRow& RowChoosing(Mode mode) {
    return *std::find_if(Rows().begin(), Rows().end(), [mode](const OptionRow& row) {
        return row.mode == mode && row.choosesMode;
    });
}

QString Name(const OptionRow& row) {
    return (row.help.isEmpty() ? QStringLiteral("-") : QStringLiteral("--")) + row.name;
}

// The row as the usage lines and the help show it: "--record NAME", "WORKBOOK".
QString Label(const OptionRow& row) {
    if (row.name.isEmpty()) {
        return row.syntax;
    }
    return row.syntax.isEmpty() ? Name(row) : Name(row) + ' ' + row.syntax;
}

QString NeedsText(const OptionRow& row) {
    return QStringLiteral("%1 needs %2").arg(Name(row), row.missing);
}

// The options found, in the order given, once for every time each is given.
std::vector<const OptionRow*> GivenRows(const QCommandLineParser& parser) {
    std::vector<const OptionRow*> given;
    for (const QString& name : parser.optionNames()) {
        given.push_back(RowNamed(name));
    }
    return given;
}

// The option an argument gives, as typed and without a value after "=", or nothing when
// the argument is no option.
QString OptionOf(const QString& argument) {
    const QString option = argument.section('=', 0, 0);
    return option.size() > 1 && option.startsWith('-') ? option : QString();
}

QString NameOf(const QString& option) {
    return option.mid(option.startsWith(QLatin1String("--")) ? 2 : 1);
}

// The options given before "--", as typed, each with its whole argument.
std::vector<std::pair<QString, QString>> TypedOptions(const QStringList& arguments) {
    std::vector<std::pair<QString, QString>> options;
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--")) {
            break;
        }
        if (const QString option = OptionOf(argument); !option.isEmpty()) {
            options.emplace_back(option, argument);
        }
    }
    return options;
}

// The first option named name, as typed.
QString Typed(const QStringList& arguments, const QString& name) {
    for (const auto& [option, argument] : TypedOptions(arguments)) {
        if (NameOf(option) == name) {
            return option;
        }
    }
    return "--" + name;
}

// The arguments as the parser is to read them: "--" ends the options, so an option that takes
// a value and is directly followed by "--" takes the argument after it ("--dump -- -x.csv"
// dumps -x.csv); that value is moved before the "--", where the parser looks for it.
QStringList ParserArguments(const QStringList& arguments) {
    QStringList read = arguments;
    for (qsizetype at = 1; at + 1 < read.size(); ++at) {
        if (read[at] == QLatin1String("--")) {
            break;
        }
        const QString option = OptionOf(read[at]);
        const OptionRow* row = option.isEmpty() ? nullptr : RowNamed(NameOf(option));
        if (row != nullptr && row->takesValue && option == read[at] &&
            read[at + 1] == QLatin1String("--") && at + 2 < read.size()) {
            read.move(at + 2, at + 1);
            break;
        }
    }
    return read;
}

// path names the program's standard output: "-", its names in /dev and /proc, or any path to
// the very file, pipe or terminal that standard output is (its device and inode).
bool NamesStandardOutput(const QString& path) {
    static const QStringList kNames{QStringLiteral("-"), QStringLiteral("/dev/stdout"),
                                    QStringLiteral("/dev/fd/1"), QStringLiteral("/proc/self/fd/1")};
    if (kNames.contains(path)) {
        return true;
    }
    struct stat output {};
    struct stat named {};
    return ::fstat(STDOUT_FILENO, &output) == 0 &&
           ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           output.st_dev == named.st_dev && output.st_ino == named.st_ino;
}

// text's words in lines of at most width characters.
QStringList Wrapped(const QString& text, int width) {
    QStringList lines;
    for (const QString& word : text.split(' ')) {
        if (!lines.isEmpty() && lines.last().size() + 1 + word.size() <= width) {
            lines.last() += ' ' + word;
        } else {
            lines << word;
        }
    }
    return lines;
}

constexpr int kHelpWidth = 80;
constexpr int kHelpColumn = 22; // where the explanations start

const QString kDescription =
    QStringLiteral("Records spoken prompts: open a workbook of prompts (.xls, .xlsx, .ods) or a "
                   "text list (.csv, .tsv, .txt), choose a prompt and press Enter to record it "
                   "into a WAV file named after the row's second column.");

// The mode's usage line after "sonimer": the option that asks for it, then the others it
// takes in brackets.
QString Synopsis(Mode mode) {
    QString synopsis = QStringLiteral("sonimer");
    for (const OptionRow& row : Rows()) {
        if (row.GoesWith(mode) && !row.help.isEmpty()) {
            synopsis += row.choosesMode ? ' ' + Label(row) : " [" + Label(row) + ']';
        }
    }
    return synopsis;
}

// One entry of a two-column list: the label, and the text wrapped from kHelpColumn on (below
// the label when the label reaches that far).
QString Entry(const QString& label, const QString& text) {
    const QString indent(kHelpColumn, ' ');
    QString entry = "  " + label;
    entry += entry.size() < kHelpColumn ? QString(kHelpColumn - entry.size(), ' ') : '\n' + indent;
    return entry + Wrapped(text, kHelpWidth - kHelpColumn).join('\n' + indent) + '\n';
}

// What each mode is for, in the order of the usage lines.
const std::pair<Mode, const char*> kModes[] = {
    {Mode::Window, "the window: every worksheet a tab with a list, one row per prompt; choose a "
                   "row and record, play and keep its takes with the keys below"},
    {Mode::Record, "one take of a sound input without a window, a microphone check"},
    {Mode::ListInputs, "the sound inputs that can be recorded from"},
    {Mode::Check, "the verdict on takes already recorded, without a window"},
    {Mode::Dump, "the worksheets as the lists show them, as text"},
    {Mode::Manifest, "the takes of a workbook with the prompts read, as speech and TTS "
                     "toolkits read them; problems go to standard error"},
};

// The keys of a prompt list.
const std::pair<const char*, const char*> kKeys[] = {
    {"Enter", "start the take of the current row; stop the running take"},
    {"Up, Down, Page Up, Page Down, Home, End",
     "move to another row; while a take runs, end it and start that row's"},
    {"Space", "on a row that is not the chosen one (the first row when none has the focus): "
              "choose it, as a click does; on the chosen row: play its take through the default "
              "output, and Space again stops it"},
    {"Shift+Space", "play the chosen row's most recent earlier take (previous/NAME/N.wav)"},
    {"N / Shift+N", "go to the next or previous row without a take, round the list once; in the "
                    "continuous mode it ends the running take and starts that row's, as an arrow "
                    "key does"},
    {"Tab", "go on to the open button (Enter or Space there opens a workbook) and on to the "
            "tabs (Left and Right change the sheet)"},
    {"Escape", "close the program; a running take ends first, with its file complete"},
};

const QString kTakeFolder = QStringLiteral(
    "The takes of a workbook go into its take folder: the workbook's path less its extension "
    "(/data/day1.xls records into /data/day1/; a file name without an extension gives "
    "/data/day1_takes/). Each row's take is one WAV file named after the row's second column, "
    "NAME.wav. A new take of a name keeps the earlier one as previous/NAME/N.wav, the highest N "
    "the newest: no take is ever deleted.");

// What the exit status says, for every mode.
const QString kExitStatus = QStringLiteral(
    "Exit status:\n"
    "  0  done: the window was closed, the take is whole, every take checked is free of\n"
    "     faults, the workbook or the inputs were printed\n"
    "  1  the take could not start, ended early, lost sound or was not written whole; a\n"
    "     checked take has a fault or could not be read; the workbook cannot be opened;\n"
    "     a listed row's take is missing, has a fault or is left out, or the list cannot\n"
    "     be written or its file is refused; standard output cannot be written; no\n"
    "     display for the window; the sound inputs cannot be listed\n"
    "  2  a usage error; --input names no source of the sound server\n");

// The usage lines, the description and every option's explanation.
QString UsageText() {
    QString text;
    for (const auto& [mode, purpose] : kModes) {
        text += (text.isEmpty() ? QStringLiteral("Usage: ") : QStringLiteral("  or:  ")) +
                Synopsis(mode) + '\n';
    }
    text += '\n' + Wrapped(kDescription, kHelpWidth).join('\n') + "\n\n";
    for (const OptionRow& row : Rows()) {
        if (!row.help.isEmpty()) {
            text += Entry(Label(row), row.help);
        }
    }
    return text;
}

// The usage, then the modes, the keys, the take folder and the exit status.
QString HelpText() {
    QString text = UsageText() + "\nModes:\n";
    for (const auto& [mode, purpose] : kModes) {
        text += Entry(Synopsis(mode), QString::fromUtf8(purpose));
    }
    text += "\nKeys in a list:\n";
    for (const auto& [key, action] : kKeys) {
        text += Entry(QString::fromUtf8(key), QString::fromUtf8(action));
    }
    text += "\nThe take folder:\n  " + Wrapped(kTakeFolder, kHelpWidth - 2).join("\n  ") + '\n';
    return text + '\n' + kExitStatus;
}

} // namespace

struct CCommandLine::Parsed {
    QStringList arguments;         // decoded as QCoreApplication decodes them
    std::vector<QByteArray> bytes; // as given
    QCommandLineParser parser;
    bool ok = false;

    // The bytes of the argument that reads as value, so that a file name not valid in the
    // locale's encoding opens as given.
    QByteArray BytesOf(const QString& value) const {
        const qsizetype at = arguments.indexOf(value, 1);
        return at > 0 ? bytes[std::size_t(at)] : QFile::encodeName(value);
    }

    // Why the parser failed: an unknown option, a missing value (only ever after the last
    // argument) or a value given to an option that takes none.
    QString Failure() const {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            return QStringLiteral("unknown option %1").arg(Typed(arguments, unknown.first()));
        }
        // The last argument, when it is an option before "--" and has no "=".
        const auto options = TypedOptions(arguments);
        const bool lastIsOption = !options.empty() && options.back().second == arguments.last() &&
                                  options.back().first == arguments.last();
        const OptionRow* row = lastIsOption ? RowNamed(NameOf(arguments.last())) : nullptr;
        if (row != nullptr && row->takesValue) {
            return NeedsText(*row);
        }
        return parser.errorText();
    }

    // A Qt option whose value follows "=", where Qt would not read it.
    QString ValueAfterEquals() const {
        for (const auto& [option, argument] : TypedOptions(arguments)) {
            const OptionRow* row = RowNamed(NameOf(option));
            if (option.size() < argument.size() && row != nullptr && !row->valueAfterEquals) {
                return QStringLiteral("%1 takes its value as the next argument").arg(option);
            }
        }
        return {};
    }
};

CCommandLine::CCommandLine(int argc, char** argv) {
    Parsed parsed;
    for (int i = 0; i < argc; ++i) {
        parsed.bytes.emplace_back(argv[i]);
        parsed.arguments << QFile::decodeName(argv[i]);
    }
    // -platform is one option, not -p -l -a ...
    parsed.parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionRow& row : Rows()) {
        if (!row.name.isEmpty()) {
            QStringList names{row.name};
            if (!row.alias.isEmpty()) {
                names << row.alias;
            }
            const QString valueName = row.takesValue ? QStringLiteral("VALUE") : QString();
            parsed.parser.addOption(QCommandLineOption(names, row.help, valueName));
        }
    }
    parsed.ok = parsed.parser.parse(ParserArguments(parsed.arguments));
    m_error = Decide(parsed);
    if (!m_error.isEmpty()) {
        m_mode = Mode::UsageError;
    }
}

// Help and the version answer whatever else is given; otherwise the option that asks for a
// mode decides it, every other option must go with that mode and the values must be sound.
QString CCommandLine::Decide(const Parsed& parsed) {
    const std::vector<const OptionRow*> given = GivenRows(parsed.parser);
    for (const Mode answer : {Mode::Help, Mode::Version}) {
        if (std::any_of(given.begin(), given.end(),
                        [answer](const OptionRow* row) { return row->mode == answer; })) {
            m_mode = answer;
            return {};
        }
    }
    if (!parsed.ok) {
        return parsed.Failure();
    }
    if (const QString equals = parsed.ValueAfterEquals(); !equals.isEmpty()) {
        return equals;
    }
    const OptionRow* chooser = nullptr;
    for (const OptionRow* row : given) {
        if (std::count(given.begin(), given.end(), row) > 1) {
            return QStringLiteral("%1 is given twice").arg(Name(*row));
        }
        if (row->choosesMode && chooser != nullptr) {
            return QStringLiteral("%1 and %2 do not go together").arg(Name(*chooser), Name(*row));
        }
        chooser = row->choosesMode ? row : chooser;
    }
    m_mode = chooser != nullptr ? chooser->mode : Mode::Window;
    for (const OptionRow* row : given) {
        if (!row->GoesWith(m_mode) && chooser != nullptr) {
            return QStringLiteral("%1 does not go with %2").arg(Name(*row), Name(*chooser));
        }
        if (!row->GoesWith(m_mode)) {
            return QStringLiteral("%1 needs %2").arg(Name(*row), Label(RowChoosing(row->mode)));
        }
    }
    const QString valueError = TakeValues(parsed);
    return valueError.isEmpty() ? TakePositionals(parsed) : valueError;
}

QString CCommandLine::TakeValues(const Parsed& parsed) {
    const QCommandLineParser& parser = parsed.parser;
    for (const OptionRow& row : Rows()) {
        // An option in the value's place means the value is missing.
        const QString value = row.takesValue ? parser.value(row.name) : QString();
        if (row.takesValue && parser.isSet(row.name) &&
            (value.isEmpty() || value.startsWith("--"))) {
            return NeedsText(row);
        }
    }
    m_namesPlatform = parser.isSet(QStringLiteral("platform"));
    m_takeName = parser.value(QStringLiteral("record"));
    m_input = parser.value(QStringLiteral("input"));
    m_speaker = parser.value(QStringLiteral("speaker"));
    if (parser.isSet(QStringLiteral("speaker")) && !IsSpeakerId(m_speaker)) {
        return QStringLiteral(
                   "--speaker needs a speaker id (1 to 32 letters a-z or A-Z, digits, - and _, "
                   "not previous), not %1")
            .arg(m_speaker);
    }
    if (parser.isSet(QStringLiteral("seconds"))) {
        const QString text = parser.value(QStringLiteral("seconds"));
        bool ok = false;
        m_takeSeconds = text.toDouble(&ok);
        // NaN fails the first comparison.
        if (!ok || !(m_takeSeconds > 0) || m_takeSeconds > kLongestTakeSeconds) {
            return QStringLiteral("--seconds needs a number of seconds %1), not %2")
                .arg(TakeSecondsRange(), text);
        }
    }
    if (const QString pause = PauseValues(parser); !pause.isEmpty()) {
        return pause;
    }
    if (parser.isSet(QStringLiteral("dump"))) {
        m_workbook = parsed.BytesOf(parser.value(QStringLiteral("dump")));
    }
    return m_mode == Mode::Manifest ? ManifestValues(parsed) : QString();
}

// With --until-pause the take runs until the pause, or as long as a take may, unless --seconds
// says otherwise.
QString CCommandLine::PauseValues(const QCommandLineParser& parser) {
    m_bUntilPause = parser.isSet(QStringLiteral("until-pause"));
    if (m_bUntilPause && !parser.isSet(QStringLiteral("seconds"))) {
        m_takeSeconds = kLongestTakeSeconds;
    }
    if (!parser.isSet(QStringLiteral("pause"))) {
        return {};
    }
    if (!m_bUntilPause) {
        return QStringLiteral("--pause needs --until-pause");
    }
    const QString text = parser.value(QStringLiteral("pause"));
    bool ok = false;
    m_pause.pauseSeconds = text.toDouble(&ok);
    if (!ok || !(m_pause.pauseSeconds >= PauseSettings::kShortestPause) ||
        m_pause.pauseSeconds > PauseSettings::kLongestPause) {
        return QStringLiteral("--pause needs a number of seconds from %1 to %2, not %3")
            .arg(PauseSettings::kShortestPause)
            .arg(PauseSettings::kLongestPause)
            .arg(text);
    }
    return {};
}

QString CCommandLine::ManifestValues(const Parsed& parsed) {
    const QCommandLineParser& parser = parsed.parser;
    m_workbook = parsed.BytesOf(parser.value(QStringLiteral("manifest")));
    m_output = parser.value(QStringLiteral("output"));
    m_bOnlyOk = parser.isSet(QStringLiteral("only-ok"));
    m_bMissing = parser.isSet(QStringLiteral("missing"));
    m_bAbsolute = parser.isSet(QStringLiteral("absolute"));
    const QString format = parser.value(QStringLiteral("format"));
    if (parser.isSet(QStringLiteral("format")) && !ManifestFormatNamed(format, &m_format)) {
        return QStringLiteral("--format needs one of %1, not %2")
            .arg(ManifestFormatNames().join(QStringLiteral(", ")), format);
    }
    if (m_bOnlyOk && m_bMissing) {
        return QStringLiteral("--only-ok and --missing do not go together");
    }
    if (m_format == ManifestFormat::Kaldi && m_bMissing) {
        return QStringLiteral("--missing does not go with --format kaldi");
    }
    if (m_format == ManifestFormat::Kaldi && m_output.isEmpty()) {
        return QStringLiteral("--format kaldi needs --output, as it writes a folder of files");
    }
    if (!m_output.isEmpty() && NamesStandardOutput(m_output)) {
        if (m_format == ManifestFormat::Kaldi) {
            return QStringLiteral(
                "--format kaldi writes a folder of files, so --output cannot be standard output");
        }
        m_output.clear(); // the list goes to standard output, as when --output is not given
    }
    return {};
}

QString CCommandLine::TakePositionals(const Parsed& parsed) {
    const QStringList positionals = parsed.parser.positionalArguments();
    switch (m_mode) {
    case Mode::Window:
        if (positionals.size() > 1) {
            return QStringLiteral("give at most one workbook");
        }
        m_workbook = positionals.isEmpty() ? QByteArray() : parsed.BytesOf(positionals.first());
        return {};
    case Mode::Check:
        m_paths = positionals;
        return positionals.isEmpty() ? NeedsText(RowChoosing(Mode::Check)) : QString();
    default:
        return positionals.isEmpty()
                   ? QString()
                   : QStringLiteral("unexpected argument %1").arg(positionals.first());
    }
}

void CCommandLine::PrintHelp() {
    std::fputs(HelpText().toLocal8Bit().constData(), stdout);
}

int CCommandLine::ReportUsageError() const {
    std::fprintf(stderr, "sonimer: %s\n\n%s", m_error.toLocal8Bit().constData(),
                 UsageText().toLocal8Bit().constData());
    return 2;
}
