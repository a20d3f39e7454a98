/* The encoder library's interface: four entry points with the C calling convention, every text
 * argument and buffer in 8-bit characters, every result a 32-bit integer (1 = success).
 *
 * The station resolves these by name from <program folder>LockSDK.so at each call; a vendor's
 * library dropped into the same place offers the same four. This header describes them for
 * callers and for the encoder stand-in built in this folder.
 *
 * Dates are texts "yyyy-mm-dd HH:MM:SS" (24-hour clock), e.g. "2024-03-05 14:00:00".
 * Every output buffer is LOCKSDK_BUFFER_SIZE bytes and receives zero-terminated text.
 */
#ifndef LOCKSDK_H
#define LOCKSDK_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define LOCKSDK_CALL __stdcall
#else
#define LOCKSDK_CALL
#endif

#if defined(_WIN32)
#define LOCKSDK_API __declspec(dllexport)
#else
#define LOCKSDK_API __attribute__((visibility("default")))
#endif

enum {
    LOCKSDK_BUFFER_SIZE = 65,

    LOCKSDK_OK = 1,                 /* "İşlem Tamamlandı" */
    LOCKSDK_NO_CARD = -1,           /* "Kart Yok": no card on the encoder */
    LOCKSDK_CARD_UNREADABLE = -2,   /* "Kart Okunamadı" */
    LOCKSDK_BAD_CARD = -3,          /* "Hatalı Kart": the card holds no valid guest card */
    LOCKSDK_WRONG_CARD_TYPE = -4,   /* "Yanlış Kart Tipi" */
    LOCKSDK_READ_ERROR = -5,        /* "Kart Okuma Hatası": the card could not be read */
    LOCKSDK_BAD_INPUT = -8,         /* "Hatalı Giriş": missing, malformed or inconsistent argument */

    /* Codes of the stand-in itself (the station shows them as an unknown error with the code). */
    LOCKSDK_NOT_CONFIGURED = -100,  /* a card call before a successful TP_Configuration */
    LOCKSDK_ENCODER_FAILURE = -101, /* the encoder (card folder, counter, card file) cannot be used */

    LOCKSDK_LOCK_TYPE = 5           /* the lock system the stand-in emulates */
};

/* Connects to the encoder for the given lock system. */
LOCKSDK_API int LOCKSDK_CALL TP_Configuration(int lockType);

/* Writes a guest card for one lock, valid from arrival to departure; card receives the new
 * card's number. */
LOCKSDK_API int LOCKSDK_CALL TP_MakeGuestCard(char *card, const char *lockNo, const char *arrival,
                                              const char *departure, int options);

/* Reads the guest card on the encoder into the four buffers. */
LOCKSDK_API int LOCKSDK_CALL TP_ReadGuestCard(char *card, char *lockNo, char *arrival, char *departure);

/* Erases the card on the encoder; card receives the erased card's number. */
LOCKSDK_API int LOCKSDK_CALL TP_CancelCard(char *card);

#ifdef __cplusplus
}
#endif

#endif
