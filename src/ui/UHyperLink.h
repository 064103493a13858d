#pragma once
// A label that opens its address when clicked: blue, underlined, 8 points, hand cursor; purple
// once visited.
#include <QLabel>
#include <functional>

class THyperLink : public QLabel {
public:
    explicit THyperLink(QWidget *parent = nullptr);

    QString URL;

    // Asks the desktop to open the address; a result of 32 or less is a failure and shows its
    // message. Answers the result.
    int OpenURL(const QString &address);
    // The message of a failed open (results 0 to 32).
    static QString OpenFailureMessage(int result);

    // Opens an address or a file with the desktop's program for it; answers 33 on success and a
    // failure code otherwise. Replaceable so that tests open nothing.
    static std::function<int(const QString &address)> ShellOpen;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
