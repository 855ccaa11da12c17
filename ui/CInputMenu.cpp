#include "ui/CInputMenu.h"

#include "platform/CSettings.h"
#include <QActionGroup>
#include <QTimer>

#include <algorithm>

namespace {

const char* const kInputSetting = "capture/input";                       // the source's name
const char* const kInputDescriptionSetting = "capture/inputDescription"; // how it was called

// How often a list that could not be read is asked for again: no sound server tells when it
// starts.
constexpr std::chrono::seconds kRetryPeriod{2};

QString DescriptionOf(const SoundSource& source) {
    return QString::fromStdString(source.description);
}

} // namespace

// The watch only passes the word on; the list is read again on this object's thread, once for
// however many changes came meanwhile.
CInputMenu::CInputMenu(CSoundServer& server, CSettings& settings, QWidget* parent)
    : QMenu(QStringLiteral("&Input"), parent), m_settings(settings), m_watch(server, [this] {
          if (!m_bRefreshQueued.exchange(true)) {
              QMetaObject::invokeMethod(this, &CInputMenu::Refresh, Qt::QueuedConnection);
          }
      }),
      m_pRetry(new QTimer(this)) {
    m_pRetry->setSingleShot(true);
    m_pRetry->setInterval(kRetryPeriod);
    connect(m_pRetry, &QTimer::timeout, this, &CInputMenu::Refresh);
    // Opening it lists the sources again too, so that a sound server that was away when the
    // list was read last is asked again.
    connect(this, &QMenu::aboutToShow, this, &CInputMenu::Refresh);
    Refresh();
}

void CInputMenu::Refresh() {
    m_bRefreshQueued = false;
    m_listFailure = m_watch.List(&m_sources);
    if (m_listFailure) {
        m_sources.clear();
        m_pRetry->start();
    } else {
        m_pRetry->stop();
    }
    clear();
    delete m_pGroup;
    m_pGroup = new QActionGroup(this);
    const int chosen = ChosenIndex();
    bool separated = false; // the monitors after the default go below a separator
    for (int i = 0; i < int(m_sources.size()); ++i) {
        if (i > 0 && m_sources[i].monitor && !separated) {
            addSeparator();
            separated = true;
        }
        QString text = Label(std::size_t(i));
        QAction* action = addAction(text.replace(u'&', QStringLiteral("&&")));
        action->setCheckable(true);
        action->setChecked(i == (chosen >= 0 ? chosen : 0));
        m_pGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { Choose(i); });
    }
    if (m_sources.empty()) {
        addAction(NoSourceText())->setEnabled(false);
    }
    emit InputChanged();
}

void CInputMenu::Choose(int index) {
    const SoundSource& source = m_sources.at(std::size_t(index));
    m_settings.SetValue(kInputSetting, QString::fromStdString(source.name));
    m_settings.SetValue(kInputDescriptionSetting, Label(std::size_t(index)));
    emit InputChanged();
}

// The description, and the name after it when another source has the same description (as the
// monitors of outputs of one kind do), so that every item says which source it is.
QString CInputMenu::Label(std::size_t index) const {
    const SoundSource& source = m_sources.at(index);
    const auto same =
        std::count_if(m_sources.begin(), m_sources.end(), [&](const SoundSource& other) {
            return other.description == source.description;
        });
    const QString description = DescriptionOf(source);
    return same > 1
               ? QStringLiteral("%1 (%2)").arg(description, QString::fromStdString(source.name))
               : description;
}

int CInputMenu::ChosenIndex() const {
    const std::string chosen = m_settings.Value(kInputSetting).toString().toStdString();
    for (int i = 0; i < int(m_sources.size()); ++i) {
        if (!chosen.empty() && m_sources[i].name == chosen) {
            return i;
        }
    }
    return -1;
}

std::string CInputMenu::Source() const {
    const int chosen = ChosenIndex();
    return chosen >= 0 ? m_sources[std::size_t(chosen)].name : std::string();
}

QString CInputMenu::NoSourceText() const {
    return QString::fromUtf8(
        SoundErrorText(m_listFailure ? m_listFailure.code : SoundError::noInput));
}

QString CInputMenu::InputLine() const {
    if (m_sources.empty()) {
        return QStringLiteral("Input: %1").arg(NoSourceText());
    }
    const int chosen = ChosenIndex();
    const QString input = Label(std::size_t(std::max(chosen, 0)));
    if (chosen < 0 && m_settings.Contains(kInputSetting)) {
        const QString missing =
            m_settings.Value(kInputDescriptionSetting, m_settings.Value(kInputSetting)).toString();
        return QStringLiteral("Input: %1, the chosen input, is not connected; recording from %2")
            .arg(missing, input);
    }
    return QStringLiteral("Input: %1").arg(input);
}
