#pragma once

#include "search/TextSearch.h"

#include <QObject>
#include <QString>

class EditSurface;
class FindDialog;
class QAction;
class QWidget;
class ReplaceDialog;
class UndoSnapshot;

// Find and replace: the two modeless dialogs, made when first asked for,
// and the find snapshot they search. Find Next searches the text as it was
// when the dialog was opened, each occurrence once.
class SearchController : public QObject {
    Q_OBJECT
public:
    // `window` owns the dialogs and steps out of the way of the summary
    // while `onTopTick` says it stays on top.
    SearchController(EditSurface &memo, UndoSnapshot &snapshot, QWidget &window, const QAction &onTopTick,
                     QObject *parent = nullptr);

    void openFind();
    void openReplace();
    void findNext();
    void replace();

    FindDialog *findDialog() const { return m_findDialog; }
    ReplaceDialog *replaceDialog() const { return m_replaceDialog; }
    const QString &findSnapshot() const { return m_findSnapshot; }

private:
    void replaceAll(const QString &text, const QString &find, const QString &replacement);

    EditSurface &m_memo;
    UndoSnapshot &m_snapshot;
    QWidget &m_window;
    const QAction &m_onTopTick;
    FindDialog *m_findDialog = nullptr;
    ReplaceDialog *m_replaceDialog = nullptr;
    QString m_findSnapshot;
    // The positions Find Next has already found in the snapshot.
    search::FindWalk m_findWalk;
};
