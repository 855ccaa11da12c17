#include "ui/CLevelMeter.h"

#include "platform/CSoundServer.h"
#include "check/DecibelText.h"

#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kFullScale = 32767;
// How long the meter shows the last level once no sound comes.
constexpr std::chrono::milliseconds kBlankAfter{500};

} // namespace

CLevelMeter::CLevelMeter(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_timer.setInterval(kUpdate);
    connect(&m_timer, &QTimer::timeout, this, &CLevelMeter::Update);
    m_timer.start();
}

void CLevelMeter::Feed(const short* samples, unsigned count) {
    int peak = 0;
    for (unsigned i = 0; i < count; ++i) {
        peak = std::max(peak, std::abs(int(samples[i])));
    }
    int kept = m_nPeak.load(std::memory_order_relaxed);
    while (peak > kept && !m_nPeak.compare_exchange_weak(kept, peak, std::memory_order_relaxed)) {
    }
}

void CLevelMeter::ShowIdleInput(CSoundServer* server) {
    m_pIdleServer = server;
    m_nIdlePosition = 0;
}

QString CLevelMeter::LevelText(int peak) {
    return DecibelText(20 * std::log10(std::clamp(peak, 0, 32768) / 32768.0)) +
           QStringLiteral(" dBFS");
}

// A new peak shows at once when it is higher than the one on show or that one has been held
// long enough; otherwise the held one stays.
void CLevelMeter::Update() {
    const auto now = std::chrono::steady_clock::now();
    int peak = m_nPeak.exchange(-1, std::memory_order_relaxed);
    if (m_pIdleServer) {
        peak = std::max(peak, m_pIdleServer->KeptInputPeakSince(m_nIdlePosition));
    }
    if (peak >= 0) {
        m_lastSound = now;
        if (peak >= m_nShown || now - m_shownSince >= kHold) {
            m_nShown = peak;
            m_shownSince = now;
        }
    } else if (m_nShown >= 0 && now - m_lastSound >= kBlankAfter) {
        m_nShown = -1;
    }
    const QString text = m_nShown < 0 ? QString() : LevelText(m_nShown);
    if (text != this->text()) {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, m_nShown >= kFullScale ? Qt::red : Qt::black);
        setPalette(colours);
        setText(text);
    }
}
