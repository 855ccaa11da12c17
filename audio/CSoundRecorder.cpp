#include "audio/CSoundRecorder.h"

#include "platform/ReportDiagnostic.h"
#include "wave/CTakeFile.h"
#include "wave/TakeName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>

CSoundRecorder::CSoundRecorder(CSoundServer& server) : CSoundRecorder(nullptr, &server) {}

CSoundRecorder::CSoundRecorder() : CSoundRecorder(std::make_unique<CSoundServer>(), nullptr) {}

CSoundRecorder::CSoundRecorder(std::unique_ptr<CSoundServer> ownServer, CSoundServer* server)
    : m_pOwnServer(std::move(ownServer)), m_server(server ? *server : *m_pOwnServer),
      m_pMainThreadContext(std::make_unique<QObject>()), m_SoundOut(m_server),
      m_SoundIn(m_server, {[this](CSoundIn::CaptureId capture, const SoundSpan& span) {
                               OnCaptureData(capture, span);
                           },
                           [this](const CSoundIn::CaptureEnd& end) { OnCaptureEnd(end); },
                           [this] { return FlushTakes(); },
                           [this](CSoundIn::CaptureId capture) { return IsReady(capture); },
                           [this](CSoundIn::CaptureId capture) { NotePause(capture); },
                           [this] { NoteNewSound(); }}) {
    m_pMonitorPace = std::make_unique<QTimer>();
    m_pMonitorPace->setInterval(kMonitorPace);
    QObject::connect(m_pMonitorPace.get(), &QTimer::timeout, [this] { LookAtNewSound(); });
    if (QCoreApplication* app = QCoreApplication::instance()) {
        m_pMainThreadContext->moveToThread(app->thread());
        m_pMonitorPace->moveToThread(app->thread());
    }
    m_SoundOut.m_pCallback = &CSoundRecorder::PlaybackDataCallback;
    m_SoundOut.m_pOwner = this;
    m_SoundOut.m_pEnded = &CSoundRecorder::PlaybackEndedCallback;
}

// A take still open when the program ends keeps what has arrived by then.
CSoundRecorder::~CSoundRecorder() {
    EndRecording();
    AwaitTakes(kCloseWait);
}

bool CSoundRecorder::StartRecording(const QString& path, bool followsOn) {
    const QString fileName = TakeName::FileOf(path);
    // A take still running ends at this moment, and the new one begins exactly there.
    followsOn = followsOn || m_bTakeRunning.load();
    EndRecording();
    m_strStartFailure.clear();
    const CSoundIn::CaptureId capture = m_SoundIn.NextCapture();
    {
        // Listed before the capture starts, so its first sound finds the take; its file is
        // made on the writer thread once the capture runs (see IsReady).
        std::lock_guard lock(m_takesLock);
        m_takes[capture] = Take{};
        m_takes[capture].fileName = fileName;
    }
    if (!m_SoundIn.Start(nullptr, followsOn, m_strInput)) {
        m_strStartFailure = QStringLiteral("%1: Cannot record from the sound input: %2")
                                .arg(QDir::toNativeSeparators(fileName),
                                     QString::fromStdString(m_SoundIn.LastStartFailure().Text()));
        std::lock_guard lock(m_takesLock);
        m_takes.erase(capture);
        return false;
    }
    m_nRunningCapture = capture;
    m_bTakeRunning = true;
    {
        // Only a take that runs makes its file and replaces the file under the name.
        std::lock_guard lock(m_takesLock);
        m_takes[capture].started = true;
    }
    return true;
}

// On the writer thread, before each hand-over of capture's sound. A take whose capture runs
// gets its file here, once no earlier take of its name holds the name any more; until then
// its sound waits in the input's ring.
void CSoundRecorder::NoteNewSound() {
    if (!m_bMonitored.load()) {
        return;
    }
    m_bNewSound = true;
    if (!m_bPacing.exchange(true)) {
        QMetaObject::invokeMethod(
            m_pMonitorPace.get(),
            [this] {
                m_pMonitorPace->start();
                LookAtNewSound();
            },
            Qt::QueuedConnection);
    }
}

// A source whose sound becomes ready a little after it arrives (a monitor whose sink renders
// ahead) has looks that find nothing between ones that do: the pace stops only after a few
// empty looks in a row, so such a source is looked at on the pace rather than at each arrival.
void CSoundRecorder::LookAtNewSound() {
    constexpr int kEmptyLooksBeforeRest = 3;
    m_bNewSound = false;
    if (m_SoundIn.DrawNewSound()) {
        m_nEmptyLooks = 0;
        return;
    }
    if (++m_nEmptyLooks < kEmptyLooksBeforeRest) {
        return;
    }
    m_nEmptyLooks = 0;
    m_pMonitorPace->stop();
    m_bPacing = false;
    // Sound that arrived since the look found the timer running and started nothing.
    if (m_bNewSound.load() && !m_bPacing.exchange(true)) {
        m_pMonitorPace->start();
    }
}

bool CSoundRecorder::IsReady(CSoundIn::CaptureId capture) {
    QString fileName;
    {
        std::lock_guard lock(m_takesLock);
        const auto found = m_takes.find(capture);
        if (found == m_takes.end() || found->second.file || found->second.failed) {
            return true;
        }
        if (!found->second.started) {
            return false;
        }
        fileName = found->second.fileName;
        for (auto each = m_takes.begin(); each != found; ++each) {
            if (each->second.fileName == fileName) {
                return false; // an earlier take of the name is not complete yet
            }
        }
    }
    OpenTakeFile(capture, fileName);
    return true;
}

// The file is made and takes the name at once: the take runs already. When it cannot, the
// take writes nothing and ends by itself, and its outcome says why.
void CSoundRecorder::OpenTakeFile(CSoundIn::CaptureId capture, const QString& fileName) {
    std::unique_ptr<CTakeFile> file(new (std::nothrow) CTakeFile(fileName, m_SoundIn.GetFormat()));
    const bool made = file && file->IsOK() && file->TakeTheName();
    const QString failure =
        made ? QString() : (file ? file->FailureText() : QString::fromLatin1(kUnableToWrite));
    if (!made) {
        ReportDiagnostic("%s", failure.toLocal8Bit().constData());
    }
    std::lock_guard writing(m_writeLock);
    std::lock_guard lock(m_takesLock);
    Take& take = m_takes[capture];
    if (made) {
        take.file = std::move(file);
        return;
    }
    take.failed = true;
    take.writeFailed = true;
    take.fileFailure = failure;
    if (capture == m_nRunningCapture.load()) {
        m_SoundIn.Stop();
        EndTakeFromCapture();
    }
}

QString CSoundRecorder::StartFailureText() const {
    return m_strStartFailure;
}

void CSoundRecorder::EndRecording() {
    StopPlaying();
    if (!m_bTakeRunning.exchange(false)) {
        return;
    }
    m_nLastEndedCapture = m_nRunningCapture.exchange(0);
    ++m_nTakesEnded;
    m_SoundIn.Stop();
}

TakeOutcome CSoundRecorder::StopRecording(std::chrono::milliseconds wait) {
    EndRecording();
    AwaitTakes(wait);
    const CSoundIn::CaptureId capture = std::exchange(m_nLastEndedCapture, 0);
    std::lock_guard lock(m_outcomesLock);
    return capture != 0 && capture == m_nLastOutcomeCapture ? m_lastOutcome : TakeOutcome{};
}

void CSoundRecorder::AwaitTakes(std::chrono::milliseconds wait) {
    if (!m_SoundIn.AwaitCaptures(wait)) {
        m_SoundIn.EndAllNow();
        m_SoundIn.AwaitCaptures(kCloseWait);
    }
}

bool CSoundRecorder::IsRecording() const {
    return m_bTakeRunning.load() && m_SoundIn.IsRecording();
}

CSoundRecorder::Take* CSoundRecorder::FindTake(CSoundIn::CaptureId capture) {
    std::lock_guard lock(m_takesLock);
    const auto found = m_takes.find(capture);
    return found == m_takes.end() ? nullptr : &found->second;
}

// On the writer thread, straight from the input stream's ring into the take's file.
void CSoundRecorder::OnCaptureData(CSoundIn::CaptureId capture, const SoundSpan& span) {
    std::lock_guard writing(m_writeLock);
    Take* take = FindTake(capture);
    for (int part = 0; part < 2 && take && take->file && span.sizes[part] > 0; ++part) {
        if (!WritePart(*take, capture, span.parts[part], span.sizes[part])) {
            return;
        }
    }
}

bool CSoundRecorder::WritePart(Take& take, CSoundIn::CaptureId capture, const char* data,
                               size_t size) {
    if (take.failed) {
        return false;
    }
    if (const DWORD room = take.file->RoomFor(DWORD(size)); room < size) {
        // The take keeps what fits and ends there, as a full disk ends it.
        take.sizeLimit = true;
        FailTake(take, capture, !take.file->Write(data, room));
        return false;
    }
    if (!take.file->Write(data, DWORD(size))) {
        FailTake(take, capture, true);
        return false;
    }
    return true;
}

// The take writes no more. When it is the running one its capture ends and the user
// interface learns that the take stopped by itself.
void CSoundRecorder::FailTake(Take& take, CSoundIn::CaptureId capture, bool writeFailure) {
    take.failed = true;
    take.writeFailed = writeFailure;
    if (capture == m_nRunningCapture.load()) {
        m_SoundIn.Stop();
        EndTakeFromCapture();
    }
}

// On the writer thread, between its steps: what the takes hold is written and synced to
// the disk itself within the chunk file's flush interval even when the source pauses between
// its blocks, so a crash or power loss costs at most that (and the sync's own time).
std::chrono::milliseconds CSoundRecorder::FlushTakes() {
    std::lock_guard writing(m_writeLock);
    std::lock_guard lock(m_takesLock);
    std::chrono::milliseconds again{0};
    for (auto& [capture, take] : m_takes) {
        if (take.file) {
            const std::chrono::milliseconds due = take.file->FlushWhenDue();
            if (due.count() > 0 && (again.count() == 0 || due < again)) {
                again = due;
            }
        }
    }
    return again;
}

// On the writer thread: all the sound of the take is in its file, which is completed here.
void CSoundRecorder::OnCaptureEnd(const CSoundIn::CaptureEnd& end) {
    Take take;
    {
        std::lock_guard writing(m_writeLock);
        std::lock_guard lock(m_takesLock);
        const auto found = m_takes.find(end.capture);
        if (found == m_takes.end()) {
            return;
        }
        // The entry stays, without its file, until the file is complete and its name is free
        // again, so a new take of that name waits for it rather than being refused.
        take = std::move(found->second);
        found->second.fileName = take.fileName;
        found->second.failed = true;
    }
    // A take whose file could not be made once the name was free has none.
    const bool closed = take.file && take.file->Close();
    const TakeOutcome outcome = OutcomeOf(take, end, closed);
    take.file.reset();
    {
        std::lock_guard lock(m_takesLock);
        m_takes.erase(end.capture);
    }
    PlayQueued();
    // The owner learns that the take stopped before what became of it.
    if (end.status.failure && end.capture == m_nRunningCapture.load()) {
        EndTakeFromCapture();
    }
    QueueOutcome(end.capture, outcome);
}

TakeOutcome CSoundRecorder::OutcomeOf(const Take& take, const CSoundIn::CaptureEnd& end,
                                      bool closed) const {
    const double bytesPerSecond = m_SoundIn.GetFormat()->nAvgBytesPerSec;
    TakeOutcome outcome;
    outcome.fileName = take.fileName;
    outcome.written = closed && !take.writeFailed;
    outcome.fileFailure = take.fileFailure;
    outcome.sizeLimit = take.sizeLimit;
    const CCapture::Status& status = end.status;
    outcome.inputFailure = status.failure;
    outcome.soundLost = status.lostBytes > 0 || status.overruns > 0;
    outcome.lostSeconds = bytesPerSecond > 0 ? double(status.lostBytes) / bytesPerSecond : 0;
    const double bytes = take.file ? double(take.file->DataBytes()) : 0;
    outcome.seconds = bytesPerSecond > 0 ? bytes / bytesPerSecond : 0;
    outcome.lateStartSeconds =
        bytesPerSecond > 0 ? double(status.lateStartBytes) / bytesPerSecond : 0;
    outcome.inputName = QString::fromStdString(status.inputName);
    return outcome;
}

// Any thread; the owner gets the outcome on the main thread unless the recorder is gone.
void CSoundRecorder::QueueOutcome(CSoundIn::CaptureId capture, const TakeOutcome& outcome) {
    {
        std::lock_guard lock(m_outcomesLock);
        m_pendingOutcomes.push_back(outcome);
        m_lastOutcome = outcome;
        m_nLastOutcomeCapture = capture;
    }
    QMetaObject::invokeMethod(
        m_pMainThreadContext.get(), [this] { DeliverOutcomes(); }, Qt::QueuedConnection);
}

void CSoundRecorder::DeliverOutcomes() {
    for (const TakeOutcome& outcome : TakeUndeliveredOutcomes()) {
        OnTakeComplete(outcome);
    }
}

std::vector<TakeOutcome> CSoundRecorder::TakeUndeliveredOutcomes() {
    std::lock_guard lock(m_outcomesLock);
    return std::exchange(m_pendingOutcomes, {});
}

// On the writer thread: the notice runs on the main thread, unless the take has been
// stopped meanwhile or the recorder is gone (its context object goes with it).
void CSoundRecorder::EndTakeFromCapture() {
    const unsigned take = m_nTakesEnded;
    QMetaObject::invokeMethod(
        m_pMainThreadContext.get(),
        [this, take] {
            if (take == m_nTakesEnded && m_bTakeRunning.load()) {
                OnTakeEnded();
            }
        },
        Qt::QueuedConnection);
}

// The notice is stale once the take has been ended or another started meanwhile.
void CSoundRecorder::NotePause(CSoundIn::CaptureId capture) {
    QMetaObject::invokeMethod(
        m_pMainThreadContext.get(),
        [this, capture] {
            if (capture == m_nRunningCapture.load() && m_bTakeRunning.load()) {
                OnTakePaused();
            }
        },
        Qt::QueuedConnection);
}

void CSoundRecorder::Play() {
    PlayFile(QStringLiteral("sound1.wav"));
}

// A take of that file that has ended but is still taking its last sound holds the file: the
// playback is queued behind it rather than waited for, and begins on the writer thread once
// the file is complete.
bool CSoundRecorder::PlayFile(const QString& fileName) {
    EndRecording();
    m_strPlayFailure.clear();
    {
        std::lock_guard queue(m_queuedPlayLock);
        std::lock_guard lock(m_takesLock);
        if (HoldsFile(fileName)) {
            m_strQueuedPlay = fileName;
            m_nPlayLengthMs = 0;
            m_bPlaying = true;
            return true;
        }
    }
    return StartPlayback(fileName, &m_strPlayFailure);
}

bool CSoundRecorder::StartPlayback(const QString& fileName, QString* failure) {
    std::unique_ptr<CWaveFile> file(new (std::nothrow) CWaveFile(fileName, nullptr));
    if (!file || !file->IsOK()) {
        *failure = file ? file->ReadFailureText() : QString();
        ReportDiagnostic("Unable to open file");
        return false;
    }
    const WAVEFORMATEX format = *file->GetFormat();
    const DWORD rate = format.nAvgBytesPerSec;
    m_nPlayLengthMs = rate ? std::int64_t(std::uint64_t(file->DataBytes()) * 1000 / rate) : 0;
    {
        std::lock_guard lock(m_playbackLock);
        m_pPlaybackFile = std::move(file);
    }
    m_bPlaying = true;
    if (!m_SoundOut.Start(&format)) {
        ReleasePlaybackFile(); // nothing plays, so no fill can reach the file
        return false;
    }
    return true;
}

// m_takesLock held.
bool CSoundRecorder::HoldsFile(const QString& fileName) const {
    const QString path = QFileInfo(fileName).absoluteFilePath();
    return std::any_of(m_takes.begin(), m_takes.end(), [&](const auto& take) {
        return QFileInfo(take.second.fileName).absoluteFilePath() == path;
    });
}

// On the writer thread, once a take's file is complete: the playback queued behind it begins.
void CSoundRecorder::PlayQueued() {
    std::lock_guard queue(m_queuedPlayLock);
    {
        std::lock_guard lock(m_takesLock);
        if (m_strQueuedPlay.isEmpty() || HoldsFile(m_strQueuedPlay)) {
            return;
        }
    }
    const QString fileName = std::exchange(m_strQueuedPlay, {});
    QString failure;
    if (StartPlayback(fileName, &failure)) {
        OnPlaybackStart();
        return;
    }
    m_bPlaying = false;
    OnPlaybackEnd();
}

std::chrono::milliseconds CSoundRecorder::PlayLength() const {
    return std::chrono::milliseconds(m_bPlaying ? m_nPlayLengthMs.load() : 0);
}

std::optional<std::chrono::microseconds> CSoundRecorder::HeardTime() const {
    if (!m_bPlaying) {
        return std::nullopt;
    }
    return m_SoundOut.HeardTime();
}

// Once Stop has returned no fill runs, so the file can go.
void CSoundRecorder::StopPlaying() {
    {
        std::lock_guard queue(m_queuedPlayLock);
        m_strQueuedPlay.clear();
    }
    m_SoundOut.Stop();
    ReleasePlaybackFile();
}

void CSoundRecorder::ReleasePlaybackFile() {
    std::unique_ptr<CWaveFile> file;
    {
        std::lock_guard lock(m_playbackLock);
        file = std::move(m_pPlaybackFile);
        m_bPlaying = false;
    }
}

void CSoundRecorder::PlaybackDataCallback(CBuffer* buffer, void* owner) {
    static_cast<CSoundRecorder*>(owner)->OnPlaybackData(*buffer);
}

// At the end of the file the buffer comes back empty: the output plays what it holds to its
// end, and the playback ends (EndPlayback) once that has been heard.
void CSoundRecorder::OnPlaybackData(CBuffer& buffer) {
    std::lock_guard lock(m_playbackLock);
    if (!m_pPlaybackFile || !m_pPlaybackFile->Read(buffer)) {
        buffer.m_dwLength = 0;
    }
}

void CSoundRecorder::PlaybackEndedCallback(void* owner) {
    static_cast<CSoundRecorder*>(owner)->EndPlayback();
}

// On the playback thread: the file has been heard to its end, or the playback failed.
void CSoundRecorder::EndPlayback() {
    OnPlaybackEnd();
    ReleasePlaybackFile();
}
