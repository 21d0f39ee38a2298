#pragma once
// The names of the datasets the code reaches by name (declarations.cpp declares
// them all); one constant each, so that a name is spelt in one place.

#include <QString>

namespace qb::datasets {

inline const QString pvlhseis = QStringLiteral("pvlhseis");
inline const QString pelates = QStringLiteral("pelates");
inline const QString grammes = QStringLiteral("grammes");
inline const QString genquery = QStringLiteral("genquery");
inline const QString eidhpar = QStringLiteral("eidhpar");
inline const QString fpa = QStringLiteral("fpa");
inline const QString apouhkh = QStringLiteral("apouhkh");
inline const QString kinhseis = QStringLiteral("kinhseis");
inline const QString settings = QStringLiteral("settings");
inline const QString monades = QStringLiteral("monades");
inline const QString genquery2 = QStringLiteral("genquery2");
inline const QString omades = QStringLiteral("omades");
inline const QString history = QStringLiteral("history");
inline const QString xrhstes = QStringLiteral("xrhstes");
inline const QString times = QStringLiteral("times");
inline const QString naioxi = QStringLiteral("naioxi");
inline const QString firstdatetimeQ = QStringLiteral("firstdatetimeQ");
inline const QString dikaivmata = QStringLiteral("dikaivmata");
inline const QString apouhkh_pedia = QStringLiteral("apouhkh_pedia");

}  // namespace qb::datasets
