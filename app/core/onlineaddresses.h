#pragma once

// The program's online addresses in one table: where the documentation and
// its per-version index live, the hosts the update check reads from, the
// partner's site and the vendors' support contacts.
// They are configuration of the build; tests point them at a loopback
// server.

#include <QString>

struct OnlineAddresses
{
    // The release information: updateInfoUrl puts its path under this.
    QString releaseServer = QStringLiteral("https://releases.vantor.invalid");
    // The host of an update's download address, and the host its change log
    // is fetched from instead.
    QString updateHost = QStringLiteral("releases.vantor.invalid");
    QString releaseFilesHost = QStringLiteral("files.vantor.invalid");
    // The documentation's home page, and the location the index files
    // ("AppDocs/<product>/v<major>.<minor>.json") lie under.
    QString docsHome = QStringLiteral("https://docs.vantor.invalid/");
    QString docsIndexLocation = QStringLiteral("https://docs.vantor.invalid/");
    // The partner vendor's home page and its maintenance guides (Help menu);
    // its community and help-centre pages are "/community" and "/help" on it.
    QString partnerHome = QStringLiteral("https://labs.ombrel.invalid/");
    QString partnerMaintenanceGuides = QStringLiteral("https://labs.ombrel.invalid/maintenance");
    // Fetched only to learn whether the internet answers at all.
    QString internetProbe = QStringLiteral("https://www.vantor.invalid/");
    // The machine vendors' support contacts, shown when their support page
    // cannot be reached. Placeholders until a build carries real ones.
    QString marrowindSupportPhone = QStringLiteral("000-000-0000");
    QString marrowindSupportEmail = QStringLiteral("support@marrowind.invalid");
    QString peonixCompanyName = QStringLiteral("Peonix");
    QString peonixSupportPhone = QStringLiteral("000-000-0000");
    QString peonixSupportEmail = QStringLiteral("support@peonix.invalid");
};

// The one table, for the whole run (GUI thread).
OnlineAddresses &onlineAddresses();
