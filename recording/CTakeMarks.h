#pragma once

#include "recording/TakeNameIndex.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class CReportList;
class CReviewEvents;
class CTakeFolderWatch;
class CTakeFolderWatches;
class CTakeVerdicts;
struct TakeVerdict;
class Sheet;

// Which rows of a list are done: a row whose take name has its file in the list's take folder
// is marked, and the row whose take runs is marked as recording until the take ends. Follows
// the folder through its CTakeFolderWatch and the cells through the list's model; repaints
// just the rows whose mark changes, and draws the marks through its own item delegate, so
// the cell texts stay as they are. Rows without a take name have no mark, and neither has a
// header row.
class CTakeMarks : public QObject {
    Q_OBJECT

public:
    // Retaking: a take runs on a row whose earlier take is kept; drawn as Recording, and
    // counted as done, since the row has a take whatever becomes of the running one.
    enum class Mark : std::uint8_t { None, Done, Recording, Retaking };

    // Draws the marks on list from now on, coloured by the verdicts of its session's store;
    // tells events when the progress or the current row may have changed. Its take folder's
    // watch comes from watches, the session's.
    CTakeMarks(CReportList& list, CTakeVerdicts& verdicts, CReviewEvents& events,
               CTakeFolderWatches& watches);
    ~CTakeMarks() override;

    // The index of sheet's take names, made elsewhere (on the reader's thread of an import):
    // when the list shows sheet next, the marks take it instead of reading every row.
    void UseIndex(std::shared_ptr<const Sheet> sheet, TakeNameIndex index);

    // The folder whose takes mark the rows; an empty one marks none.
    void SetTakeFolder(const QString& folder);
    const std::shared_ptr<CTakeFolderWatch>& Watch() const { return m_pWatch; }

    // While on, row 0 is the sheet's header: it names no take, so it has no mark, counts toward
    // no progress and NextToDo passes it by. Off at first. The index keeps the row's entry, so
    // the choice costs no reading of the rows.
    void SetHeaderRow(bool on);
    bool HasHeaderRow() const { return m_bHeaderRow; }
    bool IsHeaderRow(int row) const { return m_bHeaderRow && row == 0; }

    Mark MarkOf(int row) const;
    // The verdict of row's take file as far as the store knows it, read from memory alone;
    // null when there is none (yet).
    const TakeVerdict* VerdictOf(int row) const;
    // The file of row's take, or an empty string when the row has no take name or the list no
    // take folder.
    QString TakeFileOf(int row) const;
    // Rows with a take name, and those of them that are done or being re-taken.
    int NamedRows() const;
    int DoneRows() const;
    // The first row after from (before it for step -1) that has a take name and no take,
    // going round the list once; -1 when there is none but from.
    int NextToDo(int from, int step) const;

    // Tells the session's review events that what they show may have changed.
    void Tell();

signals:
    // The number of done rows changed.
    void progressChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Reindex();
    void MarkAll();
    void OnTakesChanged(const QStringList& names);
    // Gives every row of name its mark, without repainting.
    void MarkName(const QString& name);
    void SetMark(int index, Mark mark);
    Mark MarkOfName(const QString& name) const;
    void RepaintRow(int row);

    // The position of row among the named rows, or -1 when it has no take name.
    int IndexOf(int row) const;
    // From the named row at index, the next one that has no take, going round once.
    int NextUndone(int index, int step, int from) const;
    // Whether the first entry is row 0 while that row is the header.
    bool HeaderHasEntry() const;

    CReportList& m_list;
    CTakeVerdicts& m_verdicts;
    CReviewEvents& m_events;
    CTakeFolderWatches& m_watches;
    std::shared_ptr<CTakeFolderWatch> m_pWatch;
    TakeNameIndex m_index;
    std::vector<Mark> m_marks; // per entry of the index: its mark
    int m_nDone = 0;           // entries marked done, the header's among them
    // An index made elsewhere, and the sheet it is of.
    std::shared_ptr<const Sheet> m_pPreparedFor;
    TakeNameIndex m_prepared;
    bool m_bHeaderRow = false;
};

class CPromptListCtrl;

// The take of name starts on list: its row is marked as recording until NoteTakeEnded.
void NoteTakeStarted(CPromptListCtrl& list, const QString& name);
// The take running on list ended: its row is marked done, as its file holds the take.
void NoteTakeEnded(CPromptListCtrl& list);
