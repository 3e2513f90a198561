/*
 * Collects the addresses others can use and shows a copyable link for each. ReachableAddresses
 * filters, orders and prints what the system reports; the dialog turns each result into one row,
 * or two with a web port, and keeps the links in lists in the same order. With no address left it
 * shows a sentence instead of rows.
 */
#include "U_Einladefenster.h"

#include "U_Einladung.h"
#include "U_WebPort.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

std::vector<std::string> ReachableAddresses(const QList<QHostAddress>& Interfaces) {
    // Lower ranks first.
    const auto rank = [](const QHostAddress& a) {
        if (a.isLoopback())
            return 2;
        return a.protocol() == QAbstractSocket::IPv4Protocol ? 0 : 1;
    };
    QList<QHostAddress> kept;
    for (const QHostAddress& a : Interfaces) {
        if (a.isNull() || a.isLinkLocal() || a.isMulticast() || a.isBroadcast())
            continue;
        if (a.protocol() != QAbstractSocket::IPv4Protocol && a.protocol() != QAbstractSocket::IPv6Protocol)
            continue;
        if (std::find(kept.begin(), kept.end(), a) == kept.end())
            kept.push_back(a);
    }
    // Stable, so addresses of equal rank stay in the order the system gave them.
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const QHostAddress& x, const QHostAddress& y) { return rank(x) < rank(y); });
    std::vector<std::string> out;
    for (const QHostAddress& a : kept) {
        // With a scope id, toString would append it after a percent sign, and it means something
        // on this machine only.
        QHostAddress plain = a;
        plain.setScopeId(QString());
        out.push_back(plain.toString().toStdString());
    }
    return out;
}

TEinladefenster::TEinladefenster(const std::vector<std::string>& Addresses, std::uint16_t Port,
                                 QWidget* Parent, std::uint16_t WebPort)
    : QDialog(Parent) {
    setWindowTitle(tr("Einladen"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Mitspieler erreichen den Server unter diesen Adressen. Einen Link "
                                    "kopieren und weitergeben:"),
                                 this));
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Counts rows, not addresses: two addresses with a web port fill rows 0 to 3, game link and
    // browser link in turn.
    int row = 0;
    for (const std::string& address : Addresses) {
        const QString link = QString::fromStdString(Einladung::MakeLink(address, Port));
        FLinks << link;
        AddRow(*grid, row++, link);
        if (WebPort != 0) {
            const QString web = QString::fromStdString(WebLink(address, WebPort));
            FWebLinks << web;
            AddRow(*grid, row++, web);
        }
    }
    if (Addresses.empty())
        layout->addWidget(
            new QLabel(tr("Der Rechner hat keine Adresse, unter der andere ihn erreichen."), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TEinladefenster::AddRow(QGridLayout& Grid, int Row, const QString& Link) {
    auto* box = new QLineEdit(Link, this);
    box->setReadOnly(true);
    // Wide enough for the whole link, with 16 pixels to spare for the frame and margins.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(Link) + 16);
    box->setAccessibleName(tr("Einladungslink"));
    auto* copy = new QPushButton(tr("Kopieren"), this);
    copy->setAccessibleName(tr("Link kopieren: %1").arg(Link));
    // Link is captured by value: the parameter is a reference to a string that is gone once the
    // constructor ends, long before a click.
    connect(copy, &QPushButton::clicked, this, [Link, copy] {
        QGuiApplication::clipboard()->setText(Link);
        copy->setText(tr("Kopiert"));
    });
    Grid.addWidget(box, Row, 0);
    Grid.addWidget(copy, Row, 1);
}
