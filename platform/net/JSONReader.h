#pragma once

#include "platform/net/MappingValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// A pull reader over JSON text (UTF-8), for mapping records straight from the bytes without
// building a document first. The caller walks the structure: beginObject()/nextMember() and
// beginArray()/nextElement(), reads scalars with readValue() and skips what it does not need
// with skipValue(); everything skipped is still checked. It reads what QJsonDocument reads:
// control characters and unknown escapes in strings are taken as they are, "1." and ".5" are
// numbers, a byte order mark may start the text; nesting stops at 1024 levels. After the first
// failure every call returns false and error() tells why.
class JSONReader {
public:
    enum class Next { Object, Array, Scalar, Invalid };

    // The text must outlive the reader.
    explicit JSONReader(QByteArrayView text);

    // The kind of the value that starts here (after white space).
    Next peek();

    // Enters an object; false if the next value is not one.
    bool beginObject();
    // The next member's key, true, and positioned at its value; or false at the end of the
    // object (consumed) or on failure. The key stays valid until the next call.
    bool nextMember(QByteArrayView* key);

    bool beginArray();
    // True and positioned at the next element; false at the end of the array or on failure.
    bool nextElement();

    // Reads any value: a scalar with its value; an object or array is checked and skipped and
    // reported only by kind.
    bool readValue(MappingValue* value);
    bool skipValue();

    // Only white space is left.
    bool atEnd();

    bool failed() const { return !m_error.isNull(); }
    const QString& error() const { return m_error; }
    qsizetype errorOffset() const { return m_errorOffset; }

    static constexpr int maximumDepth = 1024;

private:
    struct Level {
        bool inObject;
        bool first;
    };

    bool fail(const char* why);
    void skipSpace();
    bool enter(char open, bool inObject);
    bool separator(char close);
    bool readString(QString* text, bool onlyIfEscaped, QByteArrayView* raw, bool* escaped);
    bool readNumber(MappingValue* value);
    bool readLiteral(const char* word, qsizetype size);

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    std::vector<Level> m_levels;
    QByteArray m_key;
    QString m_error;
    qsizetype m_errorOffset = -1;
};
