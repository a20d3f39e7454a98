"""First start on a fresh program folder: the login dialog, the first user S with no password,
the forced password change, and a second start that logs in with the new password."""
import os
import shutil

from desktop import Station, Failure, log, press, answer, login, first_login, screenshot, fresh_home, open_db, run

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
            st.window("Tovarin Kapı Kart Bas")
            log("first start: logged in as S after the password change")
        finally:
            st.close()

        st = Station(binary, home)
        try:
            login(st, "S", NEW_PASSWORD)
            st.window("Tovarin Kapı Kart Bas")
            log("second start: logged in with the new password")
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
            answer(box, "OK")
            press(st.window("Pirvo Login"), "push button", "Vazgeç")
            box, _ = st.message("Program Kapanacaktır")
            answer(box, "Yes")
            code = st.wait_exit()
            log("third start: the empty password is refused, cancelling ends the program, exit code", code)
        finally:
            st.close()
    finally:
        if not args.keep:
            shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    run(main)
