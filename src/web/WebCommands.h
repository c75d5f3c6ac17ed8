#pragma once

#include <QObject>
#include <Qt>

class EditSurface;
class QLineEdit;
class QWidget;

// Web search and link opening: the note field's Google search, a search for
// the memo's selection, and the selected web address opened in the browser.
class WebCommands : public QObject {
    Q_OBJECT
public:
    WebCommands(EditSurface &memo, QLineEdit &noteField, QWidget &window, QObject *parent = nullptr);

    void searchNote();
    // A key pressed in the note field: Enter searches, whatever modifier is held.
    void noteKeyPressed(int key, Qt::KeyboardModifiers modifiers);
    void searchSelection();
    void openSelectedLink();

private:
    EditSurface &m_memo;
    QLineEdit &m_noteField;
    QWidget &m_window;
};
