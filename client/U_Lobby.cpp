/*
 * Shows the list of tables and the dialog for opening a new one; both report the user's choice
 * through callbacks and send nothing themselves. Show fills the rows from the latest list and
 * stores a key in each, which Selected reads back and Enter passes to OnEnter. The selection also
 * decides whether the join and watch buttons are enabled. The dialog checks its fields when it is
 * accepted and calls OnGiven only with values that passed.
 */
#include "U_Lobby.h"

#include "U_Protokoll.h"
#include "U_Text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A padlock drawn here: no theme ships one everywhere.
QIcon LockIcon() {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.6));
    // Angles count in sixteenths of a degree, so 180 * 16 from 0 draws the upper half of the
    // ellipse. The two lines below carry its ends, at half height 5.5, down to the body.
    p.drawArc(QRectF(3.5, 1.5, 7, 8), 0, 180 * 16);
    p.drawLine(QPointF(3.5, 5.5), QPointF(3.5, 7));
    p.drawLine(QPointF(10.5, 5.5), QPointF(10.5, 7));
    p.setBrush(QColor(200, 150, 30));
    p.drawRoundedRect(QRectF(2, 7, 10, 6.5), 1.5, 1.5);
    return QIcon(pixmap);
}

} // namespace

TLobby::TLobby(QWidget* Parent) : QFrame(Parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAccessibleName(tr("Tische"));
    L_Tische = new QTreeWidget(this);
    L_Tische->setColumnCount(ColumnCount);
    L_Tische->setHeaderLabels({tr("Tisch"), tr("Spieler"), tr("Bahn"), QString()});
    L_Tische->setRootIsDecorated(false);
    L_Tische->setAllColumnsShowFocus(true);
    L_Tische->setSelectionMode(QAbstractItemView::SingleSelection);
    // Another server's table ends in its port: the middle gives way first.
    L_Tische->setTextElideMode(Qt::ElideMiddle);
    L_Tische->header()->setStretchLastSection(false);
    L_Tische->header()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    for (const int column : {ColPlayers, ColHole, ColLock})
        L_Tische->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    L_Tische->setAccessibleName(tr("Tische des Servers"));
    B_Beitreten = new QPushButton(tr("Beitreten"), this);
    B_TischZuschauen = new QPushButton(tr("Zuschauen"), this);
    B_NeuerTisch = new QPushButton(tr("Neuer Tisch"), this);
    B_Beitreten->setAccessibleName(tr("Beitreten"));
    B_TischZuschauen->setAccessibleName(tr("Zuschauen"));
    B_NeuerTisch->setAccessibleName(tr("Neuer Tisch"));
    B_Bestenliste = new QPushButton(tr("Bestenliste"), this);
    B_Bestenliste->setAccessibleName(tr("Bestenliste"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(B_Beitreten);
    buttons->addWidget(B_TischZuschauen);
    buttons->addWidget(B_NeuerTisch);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(L_Tische, 1);
    layout->addLayout(buttons);
    // A row of its own: the three table buttons already fill the lobby's width.
    layout->addWidget(B_Bestenliste, 0, Qt::AlignRight);
    connect(B_Beitreten, &QPushButton::clicked, this, [this] { Enter(false); });
    connect(B_TischZuschauen, &QPushButton::clicked, this, [this] { Enter(true); });
    connect(B_NeuerTisch, &QPushButton::clicked, this, [this] {
        if (OnCreate)
            OnCreate();
    });
    connect(B_Bestenliste, &QPushButton::clicked, this, [this] {
        if (OnBoard)
            OnBoard();
    });
    connect(L_Tische, &QTreeWidget::itemDoubleClicked, this, [this] { Enter(false); });
    connect(L_Tische, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // No selection signal has come yet, so the buttons are set once by hand; with an empty list
    // both start disabled.
    UpdateButtons();
}

void TLobby::Show(const std::vector<TTischEintrag>& Tables) {
    // Taken before any row is removed or given a new key, since either could change what Selected
    // returns.
    const std::optional<std::string> selected = Selected();
    // Drawn on the first call and then kept. A pixmap needs the running application, which a
    // global icon would be built too early for.
    static const QIcon lock = LockIcon();
    // Rows are reused so a refresh neither flickers nor loses the scroll position.
    while (L_Tische->topLevelItemCount() > int(Tables.size()))
        delete L_Tische->takeTopLevelItem(L_Tische->topLevelItemCount() - 1);
    for (std::size_t i = 0; i < Tables.size(); ++i) {
        const TTischEintrag& t = Tables[i];
        QTreeWidgetItem* row = L_Tische->topLevelItem(int(i));
        // A new row is appended to the tree. As the rows are filled in order, it lands at index i.
        if (!row)
            row = new QTreeWidgetItem(L_Tische);
        // Another server's table of the fleet: Beitreten goes there, the key says where.
        const QString key = QString::fromStdString(t.Server.empty() ? t.Name : t.Name + "@" + t.Server);
        // A table "A" on server "s:1" is shown as "A (s:1)" but has the key "A@s:1", so tables of
        // the same name on two servers stay apart. Selected and Select use this key, not the shown
        // text.
        row->setData(ColName, Qt::UserRole, key);
        row->setText(ColName, t.Server.empty() ? QString::fromStdString(t.Name)
                                               : tr("%1 (%2)").arg(QString::fromStdString(t.Name),
                                                                   QString::fromStdString(t.Server)));
        // Here and below, the plain case is written too: a reused row still carries the tooltip,
        // colour and icon of the table it showed before.
        row->setToolTip(ColName, t.Server.empty() ? QString()
                                                  : tr("Dieser Tisch steht auf %1, einem anderen Server des "
                                                       "Verbunds; Beitreten wechselt dorthin.")
                                                        .arg(QString::fromStdString(t.Server)));
        row->setForeground(ColName, t.Server.empty() ? palette().text() : palette().placeholderText());
        row->setText(ColPlayers, t.Spectators > 0 ? tr("%1 (+%2)").arg(t.Players).arg(t.Spectators)
                                                  : QString::number(t.Players));
        row->setToolTip(ColPlayers, tr("%1 Spieler, %2 Zuschauer").arg(t.Players).arg(t.Spectators));
        // Hole 0: no round has begun there yet.
        row->setText(ColHole, t.Hole > 0 ? tr("%1/%2").arg(t.Hole).arg(t.Holes) : QStringLiteral("\u2013"));
        row->setIcon(ColLock, t.Private ? lock : QIcon());
        row->setToolTip(ColLock, t.Private ? tr("Privat: nur mit Passwort") : QString());
        // The lock column has no text, so a screen reader is given the state in words.
        row->setData(ColLock, Qt::AccessibleTextRole, t.Private ? tr("privat") : tr("offen"));
    }
    // Rows are renamed in place: the selection follows the name, never the row,
    // so Beitreten never lands on a table that took a gone one's row.
    L_Tische->clearSelection();
    if (selected)
        Select(*selected);
    // Reached without a selection when there was none before or when its table is gone from the
    // list; the first row is taken then.
    if (!Selected() && L_Tische->topLevelItemCount() > 0)
        L_Tische->setCurrentItem(L_Tische->topLevelItem(0));
    UpdateButtons();
}

std::optional<std::string> TLobby::Selected() const {
    const QList<QTreeWidgetItem*> rows = L_Tische->selectedItems();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.front()->data(ColName, Qt::UserRole).toString().toStdString();
}

// Name is a row's key as Selected returns it, with "@" and the server for a table elsewhere. If no
// row has it, the selection stays as it is.
void TLobby::Select(const std::string& Name) {
    const QString key = QString::fromStdString(Name);
    for (int i = 0; i < L_Tische->topLevelItemCount(); ++i)
        if (L_Tische->topLevelItem(i)->data(ColName, Qt::UserRole).toString() == key) {
            L_Tische->setCurrentItem(L_Tische->topLevelItem(i));
            return;
        }
}

// Shared by both buttons and the double click. The key is a copy, so it stays valid even if
// OnEnter leads to another Show.
void TLobby::Enter(bool Watch) {
    const std::optional<std::string> table = Selected();
    if (table && OnEnter)
        OnEnter(*table, Watch);
}

void TLobby::UpdateButtons() {
    const bool any = Selected().has_value();
    B_Beitreten->setEnabled(any);
    B_TischZuschauen->setEnabled(any);
}

TNeuerTischDialog::TNeuerTischDialog(const std::vector<std::string>& CourseSets, QWidget* Parent)
    : QDialog(Parent) {
    setWindowTitle(tr("Neuer Tisch"));
    E_Name = new QLineEdit(this);
    E_Name->setMaxLength(int(Protokoll::MaxTableName));
    // Keeps other characters from being typed, but lets the field be empty; done checks the
    // finished name again.
    E_Name->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_-]*")), E_Name));
    E_Name->setPlaceholderText(tr("Buchstaben, Ziffern, - und _"));
    CB_Bahnen = new QComboBox(this);
    E_Passwort = new QLineEdit(this);
    E_Passwort->setEchoMode(QLineEdit::Password);
    E_Passwort->setPlaceholderText(tr("leer: ein offener Tisch"));
    // Wide enough for the hints they show while empty.
    const QFontMetrics metrics(E_Name->font());
    const int hint = std::max(metrics.horizontalAdvance(E_Name->placeholderText()),
                              metrics.horizontalAdvance(E_Passwort->placeholderText()));
    E_Name->setMinimumWidth(hint + 24);
    E_Passwort->setMinimumWidth(hint + 24);
    L_Fehler = new QLabel(this);
    L_Fehler->setWordWrap(true);
    L_Fehler->hide();
    FForm = new QFormLayout;
    FForm->addRow(tr("Name:"), E_Name);
    FForm->addRow(tr("Bahnen:"), CB_Bahnen);
    FForm->addRow(tr("Passwort:"), E_Passwort);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(FForm);
    layout->addWidget(L_Fehler);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes last because it needs both the combo box and its row in FForm.
    SetCourseSets(CourseSets);
}

void TNeuerTischDialog::SetCourseSets(const std::vector<std::string>& CourseSets) {
    // Every refresh of the list comes here: an open choice is left alone when nothing changed.
    bool same = CB_Bahnen->count() == int(CourseSets.size());
    // Compares the wire bytes kept as item data, not the shown text, which has gone through
    // FromWire.
    for (int i = 0; same && i < CB_Bahnen->count(); ++i)
        same = CB_Bahnen->itemData(i).toByteArray().toStdString() == CourseSets[std::size_t(i)];
    // An empty list goes on even when unchanged: the box starts out empty, and the last line must
    // still hide its row.
    if (same && CB_Bahnen->count() > 0)
        return;
    // The choice is remembered by its wire bytes, because its index may differ in the new list. If
    // the set is gone, the first entry stays current, as the combo box selects it when filled.
    const QByteArray chosen = CB_Bahnen->currentData().toByteArray();
    CB_Bahnen->clear();
    for (const std::string& set : CourseSets)
        CB_Bahnen->addItem(Protokoll::FromWire(set), QByteArray::fromStdString(set));
    if (const int at = CB_Bahnen->findData(chosen); at >= 0)
        CB_Bahnen->setCurrentIndex(at);
    FForm->setRowVisible(CB_Bahnen, !CourseSets.empty());
}

// Both accept and reject end up here. Returning without calling QDialog::done keeps the dialog
// open, so after a problem the user can correct the input with the fields still filled.
void TNeuerTischDialog::done(int Result) {
    if (Result != QDialog::Accepted) {
        QDialog::done(Result);
        return;
    }
    const std::string name = E_Name->text().toStdString();
    // None when the text cannot be turned into wire bytes, so !password is tested below before its
    // contents are used. An empty password is valid and skips CheckChat, since it stands for an
    // open table.
    const std::optional<std::string> password = Protokoll::ToWire(E_Passwort->text());
    QString problem;
    if (!Protokoll::IsTableName(name))
        problem = tr("Der Name hat 1 bis %1 Zeichen: Buchstaben A bis Z, Ziffern, - und _.")
                      .arg(Protokoll::MaxTableName);
    else if (!password ||
             (!password->empty() && Protokoll::CheckChat(*password) != Protokoll::TChatCheck::Ok))
        problem =
            tr("Das Passwort darf höchstens %1 Zeichen aus Latin-1 haben.").arg(Protokoll::MaxChatBytes);
    if (!problem.isEmpty()) {
        L_Fehler->setText(problem);
        L_Fehler->show();
        return;
    }
    // The server's first set needs no name on the wire.
    const std::string set =
        CB_Bahnen->currentIndex() > 0 ? CB_Bahnen->currentData().toByteArray().toStdString() : std::string();
    // The dialog is closed before the callback runs, with name and set already copied from the
    // widgets. The password surely holds a value here, because a missing one was reported as a
    // problem above.
    QDialog::done(Result);
    if (OnGiven)
        OnGiven(name, set, *password);
}
