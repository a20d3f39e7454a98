"""The road of a card on the real program: a new program folder with the demo hotel and the
encoder stand-in, login, another program points the station at an in-house reservation, the
clerk writes a card for its first guest, reads it and erases it. After each step the hotel
database and the card on the encoder are checked."""
import hashlib
import os
import shutil
import socket
import subprocess
import tempfile
import time

from desktop import Station, Failure, log, press, answer, first_login, screenshot, fresh_home, open_db, run, all_texts, close_window

MAIN = "Tovarin Kapı Kart Bas"


def card_on_encoder(folder):
    """The card lying on the encoder as a dict, or None."""
    path = os.path.join(folder, "card.txt")
    if not os.path.exists(path):
        return None
    card = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line:
                k, v = line.rstrip("\n").split("=", 1)
                card[k.strip()] = v.strip()
    return card


def point_station_at(home, reservation):
    """What another program does: the reservation number, as text, to the station's socket."""
    candidates = []
    for folder in (home + "/", home):
        name = "tovarin-kart-" + hashlib.sha1(folder.encode()).hexdigest()[:12]
        # Qt keeps local sockets in the temporary folder (TMPDIR when set).
        candidates.append(os.path.join(tempfile.gettempdir(), name))
    for path in candidates:
        if os.path.exists(path):
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
                s.connect(path)
                s.sendall(f"{reservation}\n".encode())
            return
    raise Failure(f"the station's socket is not there ({candidates})")


def guest(db, kno, sira):
    return db.execute("SELECT MKARTNO FROM REZKISI WHERE KNO=? AND SIRA=?", (kno, sira)).fetchone()[0] or ""


def main(args):
    home = fresh_home("tovarin-e2e-card-")
    cards = os.path.join(home, "cards")
    shutil.copy(os.path.join(args.bin, "LockSDK.so"), home)
    subprocess.run([os.path.join(args.bin, "tovarin-demo"), home], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(os.environ, TOVARIN_HOME=home))
    database = os.path.join(home, "DB", "TOVARIN.db")
    db = open_db(database)
    # An in-house reservation with two guests.
    kno = db.execute("SELECT R.KNO FROM RES R WHERE R.DURUM='I' AND (SELECT COUNT(*) FROM REZKISI K WHERE K.KNO=R.KNO) >= 2 "
                     "ORDER BY R.KNO DESC").fetchone()[0]
    room = db.execute("SELECT ODANO FROM RES WHERE KNO=?", (kno,)).fetchone()[0]
    name = db.execute("SELECT IFNULL(AD,'') || ' ' || IFNULL(SOYAD,'') FROM REZKISI WHERE KNO=? ORDER BY SIRA", (kno,)).fetchone()[0]
    db.close()
    st = Station(os.path.join(args.bin, "tovarin"), home, env={"LOCKSIM_DIR": cards})
    try:
        first_login(st, "KAPI2024")
        main_window = st.window(MAIN)

        point_station_at(home, kno)
        # The "OTO" page's labels show the selected guest's room followed by the guest's name.
        for _ in range(100):
            texts = all_texts(main_window)
            if any(a == room and b == name for a, b in zip(texts, texts[1:])):
                break
            st.check_alive()
            time.sleep(0.1)
        else:
            raise Failure(f"the station did not show reservation {kno} (room {room})")
        log("the station shows reservation", kno, "room", room)

        # Kart Yaz
        press(main_window, "push button", "Kart Yaz")
        box, _ = st.message("Kart Yapıldı")
        screenshot("HOTEL Message", os.path.join(args.shots, "e2e-card-written.png"))
        answer(box, "Tamam")
        db = open_db(database)
        number = guest(db, kno, 1)
        log_rows = db.execute("SELECT ANAHTARNO, ODANO FROM ANAHTARLOG WHERE KNO=?", (kno,)).fetchall()
        keys = db.execute("SELECT ANAHTAR FROM RES WHERE KNO=?", (kno,)).fetchone()[0]
        integrity = db.execute("PRAGMA integrity_check").fetchone()[0]
        db.close()
        card = card_on_encoder(cards)
        if len(number) != 8 or not card:
            raise Failure(f"no card booked or on the encoder: MKARTNO={number!r} card={card}")
        if not any(number in v for v in card.values()):
            raise Failure(f"the booked number {number} is not the encoder's card {card}")
        if len(log_rows) != 1 or keys != 1 or integrity != "ok":
            raise Failure(f"bookkeeping: key log {log_rows}, RES.ANAHTAR {keys}, integrity {integrity}")
        log("card", number, "written and booked:", card)
        screenshot(MAIN, os.path.join(args.shots, "e2e-station-list.png"))

        # Kart Oku
        press(main_window, "push button", "Kart Oku")
        box, texts = st.message("KART NO")
        screenshot(box.name, os.path.join(args.shots, "e2e-card-read.png"))
        if not any(number in t for t in texts):
            raise Failure(f"the card read is not {number}: {texts}")
        # The system's plain box under the card caption.
        if box.name != "KART BİLGİLERİ ":
            raise Failure(f"the card information box is titled {box.name!r}")
        answer(box, "Tamam")
        log("card read back")

        # Kart Sil
        press(main_window, "push button", "Kart Sil")
        box, _ = st.message("Kapı Kartı Silinecek")
        answer(box, "Evet")
        box, _ = st.message("Kart Silindi")
        answer(box, "Tamam")
        db = open_db(database)
        number_after = guest(db, kno, 1)
        keys = db.execute("SELECT ANAHTAR FROM RES WHERE KNO=?", (kno,)).fetchone()[0]
        db.close()
        if card_on_encoder(cards) is not None or number_after or keys != 0:
            raise Failure(f"after the erase: card {card_on_encoder(cards)}, MKARTNO {number_after!r}, RES.ANAHTAR {keys}")
        log("card erased and unbooked")

        # The close box ends the station normally, nothing left open in its card journal.
        close_window(MAIN)
        code = st.wait_exit()
        if code != 0:
            raise Failure(f"closing the station ended it with status {code}")
        with open(os.path.join(home, "KartGunlugu.log"), encoding="utf-8") as f:
            kinds = [line.split("\t")[0] for line in f if line.strip()]
        if kinds.count("A") != kinds.count("B"):
            raise Failure(f"the card journal has entries left open: {kinds}")
        log("closed with status 0")
    finally:
        st.close()
        if not args.keep:
            shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    run(main)
