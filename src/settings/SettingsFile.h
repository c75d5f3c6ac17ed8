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

private:
    QWidget &m_window;
    OuterGeometry &m_geometry;
    Presentation &m_presentation;
};
