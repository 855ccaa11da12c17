#include "audio/CSoundRecorder.h"

#include "platform/ReportDiagnostic.h"
#include "platform/ServerErrorText.h"
#include "wave/CTakeFile.h"
#include "wave/TakeName.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>

CSoundRecorder::CSoundRecorder() : m_pMainThreadContext(std::make_unique<QObject>()) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        m_pMainThreadContext->moveToThread(app->thread());
    }
    m_SoundIn.m_pCallback = &CSoundRecorder::CaptureDataCallback;
    m_SoundIn.m_pOwner = this;
    m_SoundIn.m_pEndCallback = &CSoundRecorder::CaptureEndCallback;
    m_SoundIn.m_pIdleCallback = &CSoundRecorder::CaptureIdleCallback;
    m_SoundOut.m_pCallback = &CSoundRecorder::PlaybackDataCallback;
    m_SoundOut.m_pOwner = this;
    m_SoundOut.m_pStartFailed = &CSoundRecorder::PlaybackStartFailedCallback;
}

// A take still open when the program ends keeps what has arrived by then.
CSoundRecorder::~CSoundRecorder() {
    EndRecording();
    AwaitTakes(kCloseWait);
}

bool CSoundRecorder::StartRecording(const QString& path, bool followsOn, UINT input) {
    const QString fileName = TakeName::FileOf(path);
    // A take still running ends at this moment, and the new one begins exactly there.
    followsOn = followsOn || m_pWaveFile.load() != nullptr;
    if (IsFinishing(fileName)) {
        StopRecording(); // the earlier take of this name holds the name until it is complete
    } else {
        EndRecording();
    }
    m_strStartFailure.clear();
    std::unique_ptr<CTakeFile> file(new (std::nothrow) CTakeFile(fileName, m_SoundIn.GetFormat()));
    if (!file || !file->IsOK()) {
        m_strStartFailure = file ? file->FailureText() : QString::fromLatin1(kUnableToWrite);
        return false;
    }
    CTakeFile* const running = file.get();
    // Listed before the capture starts, so its first buffer finds the file.
    const DWORD_PTR capture = m_SoundIn.NextCapture();
    {
        std::lock_guard lock(m_takesLock);
        m_takes[capture] = Take{std::move(file), fileName};
    }
    if (!m_SoundIn.Start(nullptr, followsOn, input)) {
        m_strStartFailure =
            QStringLiteral("%1: Cannot record from the sound input: %2")
                .arg(QDir::toNativeSeparators(fileName),
                     QString::fromStdString(FullWaveErrorText(m_SoundIn.LastStartError())));
        std::lock_guard lock(m_takesLock);
        m_takes.erase(capture); // the file, never named, goes with it
        return false;
    }
    // Only a take that runs replaces the file under the name.
    if (!running->TakeTheName()) {
        m_strStartFailure = running->FailureText();
        {
            std::lock_guard writing(m_writeLock);
            std::lock_guard lock(m_takesLock);
            m_takes[capture].failed = true;
            m_takes[capture].discard = true;
        }
        m_SoundIn.Stop();
        return false;
    }
    m_nRunningCapture = capture;
    m_pWaveFile = running;
    return true;
}

bool CSoundRecorder::IsFinishing(const QString& fileName) {
    std::lock_guard lock(m_takesLock);
    return std::any_of(m_takes.begin(), m_takes.end(),
                       [&](const auto& take) { return take.second.fileName == fileName; });
}

QString CSoundRecorder::StartFailureText() const {
    return m_strStartFailure;
}

void CSoundRecorder::EndRecording() {
    StopPlaying();
    if (!m_pWaveFile.load()) {
        m_SoundIn.Stop(); // a capture left running by a device that would not stop
        return;
    }
    const DWORD_PTR capture = m_nRunningCapture.exchange(0);
    m_nLastEndedCapture = capture;
    m_pWaveFile = nullptr;
    ++m_nTakesEnded;
    m_SoundIn.Stop();
    if (m_SoundIn.IsRecording()) {
        CompleteRefusedStop(capture);
    }
}

// The device would not stop: the capture goes on without the file, which is completed
// here once no write into it runs.
void CSoundRecorder::CompleteRefusedStop(DWORD_PTR capture) {
    Take take;
    {
        std::lock_guard writing(m_writeLock);
        std::lock_guard lock(m_takesLock);
        const auto found = m_takes.find(capture);
        if (found == m_takes.end() || !found->second.file) {
            return; // its end is being completed already
        }
        take = std::move(found->second);
        m_takes.erase(found);
    }
    QueueOutcome(capture, OutcomeOf(take, CSoundIn::CaptureEnd{capture, 0, 0, 0, 0, {}},
                                    take.file->Close()));
}

TakeOutcome CSoundRecorder::StopRecording(std::chrono::milliseconds wait) {
    EndRecording();
    AwaitTakes(wait);
    const DWORD_PTR capture = std::exchange(m_nLastEndedCapture, 0);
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
    return m_pWaveFile.load() != nullptr && m_SoundIn.IsRecording();
}

CSoundRecorder::Take* CSoundRecorder::FindTake(DWORD_PTR capture) {
    std::lock_guard lock(m_takesLock);
    const auto found = m_takes.find(capture);
    return found == m_takes.end() ? nullptr : &found->second;
}

void CSoundRecorder::CaptureDataCallback(CBuffer* buffer, void* owner) {
    static_cast<CSoundRecorder*>(owner)->OnCaptureData(*buffer);
}

// On the capture thread, for the take the buffer's capture belongs to.
void CSoundRecorder::OnCaptureData(const CBuffer& buffer) {
    const DWORD_PTR capture = m_SoundIn.DeliveringCapture();
    std::lock_guard writing(m_writeLock);
    Take* take = FindTake(capture);
    if (!take || take->failed) {
        return;
    }
    if (const DWORD room = take->file->RoomFor(buffer.m_dwLength); room < buffer.m_dwLength) {
        // The take keeps what fits and ends there, as a full disk ends it.
        const CBuffer fits(buffer.m_pData, room);
        take->sizeLimit = true;
        FailTake(*take, capture, !take->file->Write(fits));
        return;
    }
    if (!take->file->Write(buffer)) {
        FailTake(*take, capture, true);
    }
}

// The take writes no more. When it is the running one its capture ends and the user
// interface learns that the take stopped by itself.
void CSoundRecorder::FailTake(Take& take, DWORD_PTR capture, bool writeFailure) {
    take.failed = true;
    take.writeFailed = writeFailure;
    if (capture == m_nRunningCapture.load()) {
        m_SoundIn.Stop();
        EndTakeFromCapture();
    }
}

std::chrono::milliseconds CSoundRecorder::CaptureIdleCallback(void* owner) {
    return static_cast<CSoundRecorder*>(owner)->FlushTakes();
}

// On the capture thread, between bursts of sound: what the takes hold is written and synced to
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

void CSoundRecorder::CaptureEndCallback(const CSoundIn::CaptureEnd& end, void* owner) {
    static_cast<CSoundRecorder*>(owner)->OnCaptureEnd(end);
}

// On the capture thread: every buffer of the take is in its file, which is completed here.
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
    const bool closed = take.file->Close();
    const TakeOutcome outcome = OutcomeOf(take, end, closed);
    take.file.reset();
    {
        std::lock_guard lock(m_takesLock);
        m_takes.erase(end.capture);
    }
    if (take.discard) {
        return;
    }
    // The owner learns that the take stopped before what became of it.
    if (end.failure != MMSYSERR_NOERROR && end.capture == m_nRunningCapture.load()) {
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
    outcome.sizeLimit = take.sizeLimit;
    outcome.inputFailure = end.failure;
    outcome.soundLost = end.lostBytes > 0 || end.overruns > 0;
    outcome.lostSeconds = bytesPerSecond > 0 ? double(end.lostBytes) / bytesPerSecond : 0;
    outcome.seconds = bytesPerSecond > 0 ? double(take.file->DataBytes()) / bytesPerSecond : 0;
    outcome.lateStartSeconds = bytesPerSecond > 0 ? double(end.lateStartBytes) / bytesPerSecond : 0;
    outcome.inputName = QString::fromStdString(end.inputName);
    return outcome;
}

// Any thread; the owner gets the outcome on the main thread unless the recorder is gone.
void CSoundRecorder::QueueOutcome(DWORD_PTR capture, const TakeOutcome& outcome) {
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

// On the capture thread: the notice runs on the main thread, unless the take has been
// stopped meanwhile or the recorder is gone (its context object goes with it).
void CSoundRecorder::EndTakeFromCapture() {
    const unsigned take = m_nTakesEnded;
    QMetaObject::invokeMethod(
        m_pMainThreadContext.get(),
        [this, take] {
            if (take == m_nTakesEnded && m_pWaveFile.load()) {
                OnTakeEnded();
            }
        },
        Qt::QueuedConnection);
}

void CSoundRecorder::Play() {
    PlayFile(QStringLiteral("sound1.wav"));
}

bool CSoundRecorder::PlayFile(const QString& fileName) {
    StopRecording();
    m_strPlayFailure.clear();
    auto* file = new (std::nothrow) CWaveFile(fileName, nullptr);
    if (!file || !file->IsOK()) {
        m_strPlayFailure = file ? file->ReadFailureText() : QString();
        delete file;
        ReportDiagnostic("Unable to open file");
        return false;
    }
    m_pWaveFile = file;
    m_bPlaybackFile = true;
    if (!m_SoundOut.Start(file->GetFormat())) {
        ReleasePlaybackFile(); // nothing plays, so no fill can reach the file
        return false;
    }
    return true;
}

std::chrono::milliseconds CSoundRecorder::PlayLength() const {
    const CWaveFile* file = m_bPlaybackFile ? m_pWaveFile.load() : nullptr;
    const DWORD rate = file ? file->GetFormat()->nAvgBytesPerSec : 0;
    return std::chrono::milliseconds(rate ? std::uint64_t(file->DataBytes()) * 1000 / rate : 0);
}

// Once Stop has returned no fill runs, so the file can go.
void CSoundRecorder::StopPlaying() {
    m_SoundOut.Stop();
    ReleasePlaybackFile();
}

void CSoundRecorder::ReleasePlaybackFile() {
    if (m_bPlaybackFile.exchange(false)) {
        delete m_pWaveFile.exchange(nullptr);
    }
}

void CSoundRecorder::PlaybackDataCallback(CBuffer* buffer, void* owner) {
    static_cast<CSoundRecorder*>(owner)->OnPlaybackData(*buffer);
}

void CSoundRecorder::OnPlaybackData(CBuffer& buffer) {
    CWaveFile* file = m_bPlaybackFile ? m_pWaveFile.load() : nullptr;
    if (!file) {
        buffer.m_dwLength = 0; // nothing to play: the playback ends
        return;
    }
    if (!file->Read(buffer)) {
        EndPlayback();
    }
}

void CSoundRecorder::PlaybackStartFailedCallback(void* owner) {
    static_cast<CSoundRecorder*>(owner)->EndPlayback();
}

// On the playback thread: the file has nothing more to play.
void CSoundRecorder::EndPlayback() {
    OnPlaybackEnd();
    ReleasePlaybackFile();
}
