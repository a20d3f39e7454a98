// An encoder whose every call succeeds and hands back an empty card number, as a vendor's
// encoder may do for a blank or unreadable card.
#include "LockSDK.h"

#include <cstring>
#include <initializer_list>

extern "C" {

LOCKSDK_API int LOCKSDK_CALL TP_Configuration(int) { return LOCKSDK_OK; }

LOCKSDK_API int LOCKSDK_CALL TP_MakeGuestCard(char *card, const char *, const char *, const char *, int)
{
    std::memset(card, 0, LOCKSDK_BUFFER_SIZE);
    return LOCKSDK_OK;
}

LOCKSDK_API int LOCKSDK_CALL TP_ReadGuestCard(char *card, char *lock, char *arrival, char *departure)
{
    for (char *b : {card, lock, arrival, departure})
        std::memset(b, 0, LOCKSDK_BUFFER_SIZE);
    return LOCKSDK_OK;
}

LOCKSDK_API int LOCKSDK_CALL TP_CancelCard(char *card)
{
    std::memset(card, 0, LOCKSDK_BUFFER_SIZE);
    return LOCKSDK_OK;
}
}
