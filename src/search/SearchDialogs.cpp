/*
 * Builds the modeless find and replace dialogs. Each is a fixed-size row: a grid of labelled line
 * edits on the left and a column of buttons on the right, both aligned to the top. The base
 * constructor adds the find field and the default Find Next button. Subclasses then add their
 * fields and buttons, which appear in the order they are added. Buttons that need a find text are
 * enabled only while that field is not empty. The first position comes from firstPlace, handed to
 * WindowPlace.
 */
#include "search/SearchDialogs.h"

#include "common/WindowPlace.h"
#include "search/SearchTexts.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

SearchDialog::SearchDialog(QWidget *owner, const QString &title) : QDialog(owner)
{
    setWindowTitle(title);
    setModal(false);
    auto *row = new QHBoxLayout(this);
    // The dialog takes the size its layout needs and cannot be resized.
    row->setSizeConstraint(QLayout::SetFixedSize);
    m_fields = new QGridLayout;
    m_buttons = new QVBoxLayout;
    row->addLayout(m_fields);
    row->addLayout(m_buttons);
    row->setAlignment(m_fields, Qt::AlignTop);
    row->setAlignment(m_buttons, Qt::AlignTop);

    findEdit = addField(searchtexts::kFindLabel);
    findNextButton = addButton(searchtexts::kFindNext);
    findNextButton->setDefault(true);
    // Must follow the creation of findEdit, which it reads and connects to.
    enableWithFindText(findNextButton);

    new WindowPlace(*this, owner, [this](QSize outer) { return firstPlace(outer); });
}

QLineEdit *SearchDialog::addField(const QString &label)
{
    // Each added field takes the next grid row.
    const int row = m_fieldCount++;
    auto *edit = new QLineEdit(this);
    // Longer text cannot be typed; setFindText cuts pasted presets to the same length.
    edit->setMaxLength(kMaxTextLength);
    edit->setMinimumWidth(200);
    auto *caption = new QLabel(label, this);
    caption->setBuddy(edit);
    m_fields->addWidget(caption, row, 0);
    m_fields->addWidget(edit, row, 1);
    return edit;
}

QPushButton *SearchDialog::addButton(const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    m_buttons->addWidget(button);
    return button;
}

void SearchDialog::enableWithFindText(QPushButton *button)
{
    button->setEnabled(!findEdit->text().isEmpty());
    // The button is the connection's context, so the lambda goes away with the button.
    connect(findEdit, &QLineEdit::textChanged, button, [button](const QString &text) {
        button->setEnabled(!text.isEmpty());
    });
}

QString SearchDialog::findText() const
{
    return findEdit->text();
}

void SearchDialog::setFindText(const QString &text)
{
    findEdit->setText(text.left(kMaxTextLength));
}

void SearchDialog::popUp()
{
    // Only a hidden dialog is resized and has its text selected; an open one keeps its caret and
    // selection and is just brought forward.
    if (!isVisible()) {
        adjustSize();
        show();
        findEdit->selectAll();
        findEdit->setFocus();
    }
    raise();
    activateWindow();
}

QPoint SearchDialog::firstPlace(QSize outer) const
{
    // Uses the screen of the active window, else the owner's window, else the dialog's own screen.
    const QWidget *active = QApplication::activeWindow();
    if (!active && parentWidget())
        active = parentWidget()->window();
    const QScreen *monitor = active ? active->screen() : screen();
    if (!monitor)
        return pos();
    const QRect area = monitor->availableGeometry();
    // Centred across the width and a third of the way down. For an area of 1920x1080 at 0,0 and an
    // outer size of 400x150, this gives x = 760 and y = 310.
    return {area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 3};
}

FindDialog::FindDialog(QWidget *owner) : SearchDialog(owner, searchtexts::kFindTitle)
{
    setObjectName(QStringLiteral("FindDialog1"));
    cancelButton = addButton(searchtexts::kCancel);
    connect(findNextButton, &QPushButton::clicked, this, &FindDialog::find);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

ReplaceDialog::ReplaceDialog(QWidget *owner) : SearchDialog(owner, searchtexts::kReplaceTitle)
{
    setObjectName(QStringLiteral("ReplaceDialog1"));
    replaceEdit = addField(searchtexts::kReplaceLabel);
    replaceButton = addButton(searchtexts::kReplace);
    replaceAllButton = addButton(searchtexts::kReplaceAll);
    cancelButton = addButton(searchtexts::kCancel);
    // Puts the replace field straight after the find field in tab order, ahead of the buttons.
    setTabOrder(findEdit, replaceEdit);
    setTabOrder(replaceEdit, findNextButton);
    enableWithFindText(replaceButton);
    enableWithFindText(replaceAllButton);
    // Find Next stays without a handler here: it does nothing.
    connect(replaceButton, &QPushButton::clicked, this, [this] {
        // Set before the emit, so the handler's call to replaceAll() sees which button was
        // pressed.
        m_replaceAll = false;
        emit replace();
    });
    connect(replaceAllButton, &QPushButton::clicked, this, [this] {
        m_replaceAll = true;
        emit replace();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString ReplaceDialog::replaceText() const
{
    return replaceEdit->text();
}
