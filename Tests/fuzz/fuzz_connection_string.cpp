// Connection strings and UDL files: any text parses or raises EAdoError; what the writer writes,
// the reader reads back to the same pairs, also through a UDL file; a value set under any key
// comes back unchanged; the stored form keeps no password unless told to.
#include "FuzzSupport.h"

#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoUdlFile.h"

#include <QTemporaryDir>

#include <optional>

namespace {

std::optional<TAdoConnectionString> TryParse(const QString& text)
{
    try {
        return TAdoConnectionString(text);
    } catch (const EAdoError&) {
        return std::nullopt;
    }
}

QString Show(const TAdoConnectionString& cs)
{
    QString shown;
    for (const auto& [key, value] : cs.Pairs())
        shown += u'<' + FuzzShow(key) + QStringLiteral("> = <") + FuzzShow(value) + QStringLiteral(">\n");
    return shown;
}

void CheckReadsBack(const TAdoConnectionString& cs, const QString& context)
{
    const QString written = cs.ToString();
    const std::optional<TAdoConnectionString> again = TryParse(written);
    FUZZ_CHECK(again && again->Pairs() == cs.Pairs(),
               context + QStringLiteral("\nwritten: ") + FuzzShow(written) + QStringLiteral("\n") + Show(cs));
}

const QString& UdlFile()
{
    static QTemporaryDir dir;
    static const QString file = dir.filePath(QStringLiteral("fuzz.udl"));
    return file;
}

const char* const Keys[] = {"Password", "PWD", "Extended Properties", "Data Source", "File Name",
                            "User ID", "Provider", "DRIVER"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    const QString value = input.TextUntil('\x01');
    const QString text = input.RestText();
    const QString where = QStringLiteral("text: ") + FuzzShow(text);

    const std::optional<TAdoConnectionString> parsed = TryParse(text);
    if (parsed) {
        CheckReadsBack(*parsed, where);
        const QString stored = parsed->StoredForm();
        const std::optional<TAdoConnectionString> storedForm = TryParse(stored);
        FUZZ_CHECK(storedForm, where + QStringLiteral("\nstored: ") + FuzzShow(stored));
        if (!parsed->PersistSecurityInfo())
            FUZZ_CHECK(storedForm->Password().isEmpty(), where + QStringLiteral("\nstored: ") + FuzzShow(stored));
        parsed->OdbcConnectionString();
        parsed->MaskedForm();
        parsed->ProviderKind();

        // The UDL file holds the string on one line: what it holds must read back the same. A
        // line break inside the string cannot be held at all (not refused yet).
        // Nor can a string whose first key starts with "[": it reads as a section line.
        const QString written = parsed->ToString();
        const bool oneLine = !written.contains(u'\n') && !written.contains(u'\r') && !written.startsWith(u'[');
        if (choice & 0x80 && !parsed->IsEmpty() && oneLine) {
            WriteUdlFile(UdlFile(), written);
            std::optional<TAdoConnectionString> fromFile;
            try {
                fromFile = TryParse(ReadUdlFile(UdlFile()));
            } catch (const EAdoError&) {
            }
            FUZZ_CHECK(fromFile && fromFile->Pairs() == parsed->Pairs(), where + QStringLiteral("\n") + Show(*parsed));
        }
    }

    TAdoConnectionString edited = parsed.value_or(TAdoConnectionString());
    const QString key = QString::fromLatin1(Keys[choice % std::size(Keys)]);
    edited.SetValue(key, value);
    FUZZ_CHECK(edited.Value(key) == value, where);
    CheckReadsBack(edited, where + QStringLiteral("\nset ") + key + QStringLiteral(" = ") + FuzzShow(value));
    return 0;
}
