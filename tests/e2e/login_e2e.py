"""First start on a fresh program folder: the login dialog, the first user S with no password,
the forced password change, and a second start that logs in with the new password."""
import os
import shutil

from desktop import Station, Failure, log, press, answer, login, first_login, screenshot, fresh_home, open_db, run, close_window

MAIN = "Tovarin Kapı Kart Bas"


def close_and_expect_status_0(st, home):
    """The main window's close box ends the program normally, the database whole in its file."""
    # This folder has no encoder library: the station says so in its exception box once it is up.
    box, texts = st.message("DLL Bulunamadı")
    answer(box, "Tamam")
    close_window(MAIN)
    code = st.wait_exit()
    if code != 0:
        raise Failure(f"closing the station ended it with status {code}")
    wal = os.path.join(home, "DB", "TOVARIN.db-wal")
    if os.path.exists(wal) and os.path.getsize(wal) > 0:
        raise Failure("the write-ahead log was left beside the database")

NEW_PASSWORD = "KAPI2024"


def main(args):
    home = fresh_home("tovarin-e2e-login-")
    binary = os.path.join(args.bin, "tovarin")
    try:
        st = Station(binary, home)
        try:
            dlg = st.window("Pirvo Login")
            screenshot("Pirvo Login", os.path.join(args.shots, "e2e-login.png"))
            first_login(st, NEW_PASSWORD, args.shots)
            st.window(MAIN)
            log("first start: logged in as S after the password change")
            close_and_expect_status_0(st, home)
        finally:
            st.close()

        st = Station(binary, home)
        try:
            login(st, "S", NEW_PASSWORD)
            st.window(MAIN)
            log("second start: logged in with the new password")
            close_and_expect_status_0(st, home)
        finally:
            st.close()

        # The password is kept only as a salted hash.
        con = open_db(os.path.join(home, "DB", "TOVARIN.db"))
        stored = con.execute('SELECT SIFRESI FROM "USER" WHERE KODU=\'S\'').fetchone()[0]
        con.close()
        if not stored.startswith("$argon2id$") or NEW_PASSWORD in stored:
            raise Failure(f"the password of S is not stored as an argon2id hash: {stored[:12]}...")

        # A third start with the old empty password is refused; leaving the login ends the program.
        st = Station(binary, home)
        try:
            login(st, "S", "")
            box, _ = st.message("Kullanıcı Şifresi Hatalı")
            answer(box, "Tamam")
            press(st.window("Pirvo Login"), "push button", "Vazgeç")
            box, _ = st.message("Program Kapanacaktır")
            answer(box, "Evet")
            code = st.wait_exit()
            if code != 0:
                raise Failure(f"leaving the login ended the program with status {code}")
            log("third start: the empty password is refused, cancelling ends the program with status 0")
        finally:
            st.close()
    finally:
        if not args.keep:
            shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    run(main)
