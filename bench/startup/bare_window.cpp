// The reference for the start-up benchmark: a bare Qt 6 Widgets window of
// Pirwen's size with the same 23 controls and menu, started minimized.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

// Lays out its controls by fixed coordinates on one central widget and then runs the event loop
// until the application quits. Only the menu's Close action is connected, so pressing a button
// does nothing.
int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Bare");
    window.menuBar()->addAction("Close", &window, &QWidget::close);
    auto* client = new QWidget;
    window.setCentralWidget(client);
    // Each row is x, y, width and height; these 22 buttons and the line edit make the 23 controls.
    const int keys[22][4] = {
        {16, 129, 33, 33}, {56, 129, 33, 33}, {96, 129, 33, 33}, {16, 169, 33, 33}, {56, 169, 33, 33},
        {96, 169, 33, 33}, {16, 209, 33, 33}, {56, 209, 33, 33}, {96, 209, 33, 33}, {16, 249, 73, 33},
        {96, 249, 33, 33}, {176, 209, 33, 73}, {136, 129, 33, 33}, {136, 169, 33, 33}, {136, 209, 33, 33},
        {136, 249, 33, 33}, {16, 89, 73, 33}, {176, 169, 33, 33}, {176, 89, 33, 33}, {136, 89, 33, 33},
        {176, 129, 33, 33}, {96, 89, 33, 33}};
    // The parent, client, owns each button and deletes it, so no pointer is kept.
    for (const auto& k : keys) (new QPushButton("0", client))->setGeometry(k[0], k[1], k[2], k[3]);
    (new QLineEdit(client))->setGeometry(14, 36, 193, 32);
    window.resize(224, 324);
    window.move(337, 164);
    window.showMinimized();
    return application.exec();
}
