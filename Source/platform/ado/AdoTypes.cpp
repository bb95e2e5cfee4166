/*
 * Sorts each field type into the coarse class that callers decide on.
 */
#include "platform/ado/AdoTypes.h"

TAdoFieldClass AdoFieldClassOf(TAdoFieldType type)
{
    switch (type) {
    case TAdoFieldType::String:
    case TAdoFieldType::FixedChar:
    case TAdoFieldType::WideString:
    case TAdoFieldType::Guid:
        // A GUID is grouped with the strings rather than given a class of its own.
        return TAdoFieldClass::Text;
    case TAdoFieldType::Memo:
    case TAdoFieldType::WideMemo:
        return TAdoFieldClass::Memo;
    case TAdoFieldType::Smallint:
    case TAdoFieldType::Integer:
    case TAdoFieldType::Word:
    case TAdoFieldType::Largeint:
    case TAdoFieldType::AutoInc:
    case TAdoFieldType::Float:
    case TAdoFieldType::Currency:
    case TAdoFieldType::BCD:
    case TAdoFieldType::FMTBcd:
        // Every integer width, the float, the currency and both decimal kinds share the Number
        // class.
        return TAdoFieldClass::Number;
    case TAdoFieldType::Date:
    case TAdoFieldType::Time:
    case TAdoFieldType::DateTime:
    case TAdoFieldType::TimeStamp:
        return TAdoFieldClass::Date;
    case TAdoFieldType::Boolean:
        return TAdoFieldClass::Boolean;
    case TAdoFieldType::Blob:
    case TAdoFieldType::Bytes:
    case TAdoFieldType::VarBytes:
        return TAdoFieldClass::Blob;
    case TAdoFieldType::Unknown:
        break;
    }
    // Reached for Unknown and for any value outside the listed enumerators.
    return TAdoFieldClass::Other;
}
