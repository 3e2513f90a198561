/*
 * Keeps a password for each server in an INI file and asks the user for one in a dialog. The two
 * do not know each other: the dialog only reports the entry and the state of the tick box through
 * OnGiven, or calls OnCancelled, and storing is up to whoever set these. Addresses and secrets are
 * written as Base64, so any bytes fit the file's syntax.
 */
#include "U_Passwort.h"

#include "U_Text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// A server address holds ':' and may hold '/', which a settings key reads as syntax.
QString Key(const std::string& Server) {
    // The URL alphabet has '-' and '_' in place of '+' and '/', so an address cannot split into
    // further groups.
    return QStringLiteral("server/") +
           QString::fromLatin1(QByteArray::fromStdString(Server).toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace

TPasswortAblage::TPasswortAblage(QString FileName) : FFileName(std::move(FileName)) {
    if (FFileName.isEmpty())
        FFileName = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                        .filePath(QStringLiteral("Puttpartie/Passwoerter.conf"));
}

std::optional<std::string> TPasswortAblage::Load(const std::string& Server) {
    const QSettings settings(FFileName, QSettings::IniFormat);
    const QVariant value = settings.value(Key(Server));
    if (!value.isValid())
        return std::nullopt;
    return QByteArray::fromBase64(value.toByteArray()).toStdString();
}

void TPasswortAblage::Save(const std::string& Server, const std::string& Secret) {
    // Made the user's own before the first secret is written to it.
    if (!QFile::exists(FFileName)) {
        // Opening a QFile creates the file but not its folder.
        QDir().mkpath(QFileInfo(FFileName).path());
        QFile file(FFileName);
        if (file.open(QIODevice::WriteOnly))
            file.close();
        Restrict();
    }
    {
        // The block destroys the QSettings object, and with it any pending write, before Restrict
        // runs. Restrict is needed again because QSettings may replace the file when it writes.
        QSettings settings(FFileName, QSettings::IniFormat);
        settings.setValue(Key(Server), QByteArray::fromStdString(Secret).toBase64());
        settings.sync();
    }
    Restrict();
}

void TPasswortAblage::Forget(const std::string& Server) {
    // Returns early so that forgetting does not create a file.
    if (!QFile::exists(FFileName))
        return;
    {
        QSettings settings(FFileName, QSettings::IniFormat);
        settings.remove(Key(Server));
        settings.sync();
    }
    Restrict();
}

void TPasswortAblage::Restrict() const {
    // Replaces the whole set of permissions: group and others lose theirs.
    QFile::setPermissions(FFileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TPasswortDialog::TPasswortDialog(const QString& Server, bool Wrong, QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(tr("Passwort"));
    auto* layout = new QVBoxLayout(this);
    // QLabel shows text that looks like HTML as rich text, so the address is escaped.
    auto* label =
        new QLabel(tr("Der Server \u201e%1\u201c verlangt ein Passwort:").arg(Server.toHtmlEscaped()), this);
    layout->addWidget(label);
    L_Fehler = new QLabel(tr("Das Passwort war falsch."), this);
    // Made even when hidden, because done reuses the label for its own message.
    L_Fehler->setVisible(Wrong);
    layout->addWidget(L_Fehler);
    E_Passwort = new QLineEdit(this);
    E_Passwort->setEchoMode(QLineEdit::Password);
    label->setBuddy(E_Passwort);
    layout->addWidget(E_Passwort);
    C_Merken = new QCheckBox(tr("Passwort für diesen Server merken"), this);
    layout->addWidget(C_Merken);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// OK, Cancel and Escape all end here, so the entry is checked in one place.
void TPasswortDialog::done(int Result) {
    if (Result == QDialog::Accepted) {
        const std::optional<std::string> wire = Protokoll::ToWire(E_Passwort->text());
        // The secret goes on one line: no line break, nothing Latin-1 cannot carry.
        const bool usable =
            wire && !wire->empty() && wire->find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
        // The length 3 keeps the NUL in the search set, where a plain literal would end before it.
        // Returning without QDialog::done leaves the dialog open for another try.
        if (!usable) {
            L_Fehler->setText(tr("Das Passwort darf nicht leer sein und nur Zeichen aus Latin-1 "
                                 "enthalten."));
            L_Fehler->setVisible(true);
            return;
        }
        // Closes the dialog first, so OnGiven runs when it is no longer on screen.
        QDialog::done(Result);
        if (OnGiven)
            OnGiven(*wire, C_Merken->isChecked());
        return;
    }
    QDialog::done(Result);
    if (OnCancelled)
        OnCancelled();
}
