#pragma once

#include <QDialog>
#include <QPoint>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The two modeless search dialogs. Each belongs to the main window, keeps
// its texts from one showing to the next and offers only what the search
// uses: no direction, match-case or whole-word choices.
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    // The longest text a field takes.
    static constexpr int kMaxTextLength = 255;

    QString findText() const;
    void setFindText(const QString &text);

    // Shows the dialog, or brings it to the front when it is open. The first
    // time it stands centred across the monitor of the active window, its
    // top at a third of the height left free; later where it was left.
    void popUp();

    QLineEdit *findEdit = nullptr;
    QPushButton *findNextButton = nullptr;
    QPushButton *cancelButton = nullptr;

protected:
    SearchDialog(QWidget *owner, const QString &title);
    QLineEdit *addField(const QString &label);
    QPushButton *addButton(const QString &caption);
    // Buttons that act on the find text wait until there is one.
    void enableWithFindText(QPushButton *button);

private:
    // The outer top-left of the first showing, for the dialog's outer size.
    QPoint firstPlace(QSize outer) const;

    QGridLayout *m_fields;
    QVBoxLayout *m_buttons;
    int m_fieldCount = 0;
};

// The find dialog: Find Next and Cancel.
class FindDialog : public SearchDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget *owner);

signals:
    // Find Next was pressed.
    void find();
};

// The replace dialog: Find Next (which does nothing), Replace, Replace All
// and Cancel.
class ReplaceDialog : public SearchDialog {
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget *owner);

    QString replaceText() const;
    // Which button the last replace() came from.
    bool replaceAll() const { return m_replaceAll; }

    QLineEdit *replaceEdit = nullptr;
    QPushButton *replaceButton = nullptr;
    QPushButton *replaceAllButton = nullptr;

signals:
    // Replace or Replace All was pressed; replaceAll() tells which.
    void replace();

private:
    bool m_replaceAll = false;
};
