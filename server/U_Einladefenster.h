// The server window's invitation: every address the server can be reached
// on, each with its link to copy. The window opens it with Einladen.
#pragma once

#include <QDialog>
#include <QGridLayout>
#include <QHostAddress>
#include <QList>

#include <cstdint>
#include <string>
#include <vector>

// The addresses of Interfaces a friend may use for a server listening on
// all of them: IPv4 first, then IPv6, loopback last (it reaches this machine
// only); link-local ones are left out, as a link cannot carry their interface.
std::vector<std::string> ReachableAddresses(const QList<QHostAddress>& Interfaces);

class TEinladefenster : public QDialog {
    Q_OBJECT

public:
    // WebPort: the server's web port, 0 for none; each address then has a
    // browser's link too.
    TEinladefenster(const std::vector<std::string>& Addresses, std::uint16_t Port, QWidget* Parent = nullptr,
                    std::uint16_t WebPort = 0);

    // Each row's link, in the order shown.
    const QStringList& Links() const { return FLinks; }
    // The browsers' links, in the order shown.
    const QStringList& WebLinks() const { return FWebLinks; }

private:
    void AddRow(QGridLayout& Grid, int Row, const QString& Link);
    QStringList FLinks;
    QStringList FWebLinks;
};
