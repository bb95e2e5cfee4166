#pragma once
#include <QByteArray>
#include <QString>

// UTF-7 (RFC 2152), the "Unicode UTF-7" file encoding, written as Windows writes it: only the
// directly encodable characters (letters, digits, ' ( ) , - . / : ? space, tab, CR, LF) stay as
// they are, "+" becomes "+-", everything else goes into base64 runs that always end with "-".
QByteArray EncodeUtf7(const QString& text);

// Decodes leniently: the optional direct characters are taken as they are, leftover bits of a
// base64 run are dropped, and a byte above 0x7F (never part of UTF-7) becomes U+FFFD.
QString DecodeUtf7(const QByteArray& data);
// Bytes that go on with a base64 run cut short before them (after whole groups of eight
// characters), made to decode alone: the run is opened again, or its closing "-" dropped.
void ResumeUtf7Run(QByteArray& bytes);

// The base64 alphabet of UTF-7, and whether a byte is directly encodable; shared with the
// detector, which must agree with the codec on what a well-formed run is.
int Utf7Base64Value(unsigned char b); // -1 when b is not a base64 character
bool IsUtf7DirectByte(unsigned char b);
