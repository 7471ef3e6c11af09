/*
 * Describes a line edit to assistive technology, reading text, caret and selection from the widget
 * at each call, so no copy can go stale. The factory makes the interface, and interface_cast hands
 * out its reading and editing sides. Offsets given by the caller pass through Clamped or Position
 * before they index the text. The before, at and after queries share Segment, which finds the
 * piece around one offset; a neighbour is found by asking it again just outside that piece.
 */
#include "display_accessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace {

// Qt's own text interface for a line edit finds sentence boundaries with a
// loop that never ends at the end of the text, so one query for "the
// sentence at the caret" with the caret at the end hung the program. This
// interface answers every boundary itself, on the display's one line.
class DisplayAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit DisplayAccessible(QLineEdit* display) : QAccessibleWidget(display, QAccessible::EditableText) {}

    // The caller gets a bare void pointer, so each cast must first name the exact base: the bases
    // lie at different addresses within the object.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text role) const override {
        if (role == QAccessible::Value) return Display()->text();
        return QAccessibleWidget::text(role);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !Display()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // --- Text
    QString text(int start, int end) const override {
        const QString all = Display()->text();
        start = Clamped(start);
        end = Clamped(end);
        return start < end ? all.mid(start, end - start) : QString();
    }
    int characterCount() const override { return static_cast<int>(Display()->text().size()); }
    int cursorPosition() const override { return Display()->cursorPosition(); }
    void setCursorPosition(int position) override { Display()->setCursorPosition(Clamped(position)); }
    int selectionCount() const override { return Display()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // A line edit has at most one selection, number 0. Without one, selectionStart is -1,
        // which must not go out as an offset.
        if (index != 0 || !Display()->hasSelectedText()) return;
        *start = Display()->selectionStart();
        *end = *start + static_cast<int>(Display()->selectedText().size());
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { Display()->deselect(); }
    void setSelection(int, int start, int end) override {
        start = Clamped(start);
        // QLineEdit takes a length, not an end. A range given backwards makes it negative, as 4 to
        // 1 gives -3, and selects leftwards from start.
        Display()->setSelection(start, Clamped(end) - start);
    }
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return QString();
    }
    QRect characterRect(int offset) const override {
        const QString all = Display()->text();
        offset = Clamped(offset);
        const QFontMetrics metrics(Display()->font());
        const QRect contents = Display()->contentsRect();
        const int x = contents.left() + 2 + metrics.horizontalAdvance(all.left(offset));
        // The offset after the last character is valid but has no character to measure, so it gets
        // a width of one pixel.
        const int width = offset < all.size() ? metrics.horizontalAdvance(all.at(offset)) : 1;
        const int top = contents.top() + (contents.height() - metrics.height()) / 2;
        return QRect(Display()->mapToGlobal(QPoint(x, top)), QSize(width, metrics.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Display()->cursorPositionAt(Display()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override {
        int atStart, atEnd;
        Segment(Position(offset), boundary, &atStart, &atEnd);
        // With "12 34" and word boundaries, offset 4 lies in 3 to 5; asking again for offset 2
        // gives 0 to 3. A piece that begins at 0 has nothing before it, and atStart - 1 would be
        // negative.
        if (atStart == 0) return Empty(0, start, end);
        Segment(atStart - 1, boundary, start, end);
        return text(*start, *end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override {
        Segment(Position(offset), boundary, start, end);
        return text(*start, *end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override {
        int atStart, atEnd;
        Segment(Position(offset), boundary, &atStart, &atEnd);
        // For words, Segment counts the end of the text as part of the last word, so without this
        // test that word would be returned again.
        if (atEnd >= characterCount()) return Empty(characterCount(), start, end);
        Segment(atEnd, boundary, start, end);
        return text(*start, *end);
    }

    // --- Editable text
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        QString all = Display()->text();
        start = Clamped(start);
        // A reversed range becomes an insertion at start. setText then replaces the whole content,
        // which clears the selection and undo history and moves the caret to the end.
        end = std::max(start, Clamped(end));
        Display()->setText(all.replace(start, end - start, text));
    }

private:
    QLineEdit* Display() const { return static_cast<QLineEdit*>(widget()); }
    int Clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
    // -1 stands for the end of the text and -2 for the caret.
    int Position(int offset) const {
        // Tested before clamping, which would turn both special values into 0.
        if (offset == -1) return characterCount();
        if (offset == -2) return cursorPosition();
        return Clamped(offset);
    }
    static QString Empty(int at, int* start, int* end) {
        *start = *end = at;
        return QString();
    }
    // The segment of the given kind that holds offset: a character, a word
    // (a run without blanks with the blanks after it), or the whole line.
    void Segment(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const {
        const QString all = Display()->text();
        const int length = static_cast<int>(all.size());
        switch (boundary) {
            case QAccessible::CharBoundary:
                *start = std::min(offset, length);
                *end = std::min(offset + 1, length);
                return;
            case QAccessible::WordBoundary: {
                const auto wordStartsAt = [&](int i) {
                    return i < length && !all.at(i).isSpace() && (i == 0 || all.at(i - 1).isSpace());
                };
                // In "12 34", offset 5 walks back to 3 and gives 3 to 5; the blank at 2 walks back
                // to 0 and gives 0 to 3. Blanks that open the text form a piece of their own. In
                // an empty text next is 1, and the final min brings it back to 0.
                int first = std::min(offset, length);
                while (first > 0 && !wordStartsAt(first)) --first;
                int next = first + 1;
                while (next < length && !wordStartsAt(next)) ++next;
                *start = first;
                *end = std::min(next, length);
                return;
            }
            default:  // sentence, paragraph, line, no boundary: the one line
                *start = 0;
                *end = length;
                return;
        }
    }
};

}  // namespace

QAccessibleInterface* DisplayAccessibleFactory(const QString& className, QObject* object) {
    // Qt asks with the object's own class name, then with those of its base classes, so a class
    // derived from QLineEdit can arrive here too.
    if (className == QLatin1String("QLineEdit") && object != nullptr)
        return new DisplayAccessible(static_cast<QLineEdit*>(object));
    return nullptr;
}
