#pragma once

class OuterGeometry;
class Presentation;
class QWidget;

// The settings file: read once at start, written at each close. What it
// holds is the window's bounds and how the window presents itself.
class SettingsFile {
public:
    SettingsFile(QWidget &window, OuterGeometry &geometry, Presentation &presentation);

    // A missing or unreadable file gives every default.
    void read();
    // Other sections and keys of an existing file stay as they are.
    void write();
    // The write at a close of the window. A file that cannot be written
    // stops the close with the error; the close asked again goes on without
    // it, so the user who has been told is not kept from closing.
    void writeAtClose();

private:
    QWidget &m_window;
    OuterGeometry &m_geometry;
    Presentation &m_presentation;
    bool m_closeStopped = false;   // the last close stopped at a write that failed
};
