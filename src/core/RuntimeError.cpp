/*
 * Builds the what() text once, as "(number) description", for example "(5) Bad value".
 */
#include "core/RuntimeError.h"

RuntimeError::RuntimeError(long number, const QString& description, const QString& source)
    : m_number(number), m_description(description), m_source(source),
      m_what(QStringLiteral("(%1) %2").arg(number).arg(description).toStdString()) {}
