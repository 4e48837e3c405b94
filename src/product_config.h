/*
 * Fixed texts for contact, legal notice and web addresses; as inline constants they are single
 * objects shared by the files that include them.
 */
#pragma once
// Fixed product values of this build.
#include <QString>

namespace product {

inline const QString kSupportEmail = QStringLiteral("support@pellory.app");
inline const QString kWebsite = QStringLiteral("https://pellory.app");
inline const QString kLegalNotice = QStringLiteral("\u00A9 2026 Pellory Software.\nAll rights reserved.");
inline const QString kPrivacyPolicyUrl = QStringLiteral("https://pellory.app/privacy-policy");

} // namespace product
