#include "audio/CSoundRecorder.h"

#include "audio/ReportDiagnostic.h"
#include "platform/UserMessage.h"
#include "wave/CTakeFile.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <new>

namespace {

const char* const kUnableToWrite = "Unable to write to file";

} // namespace

CSoundRecorder::CSoundRecorder() : m_pMainThreadContext(std::make_unique<QObject>()) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        m_pMainThreadContext->moveToThread(app->thread());
    }
    m_SoundIn.m_pCallback = &CSoundRecorder::CaptureDataCallback;
    m_SoundIn.m_pOwner = this;
    m_SoundIn.m_pEndCallback = &CSoundRecorder::CaptureEndCallback;
    m_SoundOut.m_pCallback = &CSoundRecorder::PlaybackDataCallback;
    m_SoundOut.m_pOwner = this;
}

CSoundRecorder::~CSoundRecorder() {
    StopRecording();
}

bool CSoundRecorder::StartRecording(const QString& path) {
    if (m_pWaveFile.load() || m_SoundIn.IsRecording()) {
        StopRecording(); // also a capture left running by a device that would not stop
    }
    m_strStartFailure.clear();
    auto* file = new (std::nothrow) CTakeFile(path + QStringLiteral(".wav"), m_SoundIn.GetFormat());
    if (!file || !file->IsOK()) {
        m_strStartFailure = file ? file->FailureText() : QString::fromLatin1(kUnableToWrite);
        delete file;
        return false;
    }
    m_pWaveFile = file;
    if (!m_SoundIn.Start(nullptr)) {
        m_strStartFailure =
            QStringLiteral("Cannot record from the sound input: %1")
                .arg(QString::fromLatin1(WaveErrorText(m_SoundIn.LastStartError())));
        delete m_pWaveFile.exchange(nullptr);
        return false;
    }
    // Only a take that runs replaces the file under the name.
    if (!file->TakeTheName()) {
        const QString failure = file->FailureText();
        StopRecording(); // the file, never named, goes with it
        m_strStartFailure = failure;
        return false;
    }
    return true;
}

QString CSoundRecorder::StartFailureText() const {
    return m_strStartFailure;
}

void CSoundRecorder::StopRecording() {
    StopPlaying();
    m_SoundIn.Stop();
    CWaveFile* file = m_pWaveFile.exchange(nullptr);
    if (!file) {
        return;
    }
    // When the device would not stop, the capture goes on without the file; the delivery
    // that may have taken the file before it was withdrawn ends before the file goes.
    m_SoundIn.AwaitDelivery();
    ++m_nTakesEnded;
    delete file;
}

bool CSoundRecorder::IsRecording() const {
    return m_pWaveFile.load() != nullptr && m_SoundIn.IsRecording();
}

void CSoundRecorder::CaptureDataCallback(CBuffer* buffer, void* owner) {
    static_cast<CSoundRecorder*>(owner)->OnCaptureData(*buffer);
}

void CSoundRecorder::OnCaptureData(const CBuffer& buffer) {
    CWaveFile* file = m_pWaveFile.load();
    if (!file) {
        return;
    }
    if (!file->HasRoomFor(buffer.m_dwLength)) {
        ReportDiagnostic("The take reached the largest size of a WAV file");
        m_SoundIn.Stop();
        EndTakeFromCapture();
        return;
    }
    if (!file->Write(buffer)) {
        m_SoundIn.Stop();
        ShowUserMessage(QString::fromLatin1(kUnableToWrite));
        EndTakeFromCapture();
    }
}

void CSoundRecorder::CaptureEndCallback(MMRESULT, void* owner) {
    static_cast<CSoundRecorder*>(owner)->EndTakeFromCapture();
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
    StopRecording();
    auto* file = new (std::nothrow) CWaveFile(QStringLiteral("sound1.wav"), nullptr);
    if (!file || !file->IsOK()) {
        delete file;
        ReportDiagnostic("Unable to open file");
        return;
    }
    m_pWaveFile = file;
    m_bPlaybackFile = true;
    if (!m_SoundOut.Start(file->GetFormat())) {
        ReleasePlaybackFile(); // nothing plays, so no fill can reach the file
    }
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
        OnPlaybackEnd();
        ReleasePlaybackFile();
    }
}
