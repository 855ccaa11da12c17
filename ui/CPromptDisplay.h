#pragma once

#include <QFont>
#include <QLabel>
#include <QTextOption>

// The large prompt display. A prompt is drawn in the label's font when it fits the display
// word-wrapped; otherwise at the largest smaller size at which it fits, first keeping words
// whole, then breaking a word that is wider than a line anywhere. Below the floor size it is
// drawn at the floor, as many whole lines as the display holds, the last ending in an
// ellipsis. Lines break between Chinese characters as well as at spaces.
class CPromptDisplay : public QLabel {
    Q_OBJECT

public:
    // The smallest pixel size a prompt is drawn at: still readable from a speaker's chair.
    static constexpr int kFloorPixelSize = 28;

    explicit CPromptDisplay(QWidget* parent = nullptr);

    // The font the current text is drawn in, how its lines wrap, and whether it is cut.
    QFont DrawnFont() const { return CurrentFit().font; }
    QTextOption::WrapMode DrawnWrap() const { return CurrentFit().wrap; }
    bool IsCut() const { return CurrentFit().cut; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Fit {
        QFont font;
        QTextOption::WrapMode wrap = QTextOption::WordWrap;
        bool cut = false;
    };
    struct FitKey {
        QString text;
        QFont font;
        QSize size;
        bool operator==(const FitKey&) const = default;
    };

    const Fit& CurrentFit() const;
    Fit ComputeFit() const;

    mutable FitKey m_fitKey;
    mutable Fit m_fit;
    mutable bool m_bFitValid = false;
};
