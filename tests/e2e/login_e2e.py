"""First start on a fresh program folder: the login dialog, the first user S with no password,
the forced password change, and a second start that logs in with the new password."""
import os
import shutil

from desktop import Station, Failure, log, press, answer, type_into, screenshot, fresh_home, open_db, run

NEW_PASSWORD = "KAPI2024"


def login(st, user, password):
    dlg = st.window("Pirvo Login")
    type_into(dlg, "text", "Kodu", user)
    type_into(dlg, "password text", "Şifre", password)
    press(dlg, "push button", "Tamam")
    return dlg


def main(args):
    home = fresh_home("tovarin-e2e-login-")
    binary = os.path.join(args.bin, "tovarin")
    try:
        st = Station(binary, home)
        try:
            dlg = st.window("Pirvo Login")
            screenshot("Pirvo Login", os.path.join(args.shots, "e2e-login.png"))
            login(st, "S", "")
            box, _ = st.message("İlk Kullanıcı Kodu S Olarak Eklenmiştir")
            answer(box, "Tamam")
            box, _ = st.message("Şifresiz giriş yapılamaz")
            answer(box, "Tamam")
            change = st.window("Şifre Değiştirme")
            screenshot("Şifre Değiştirme", os.path.join(args.shots, "e2e-password-change.png"))
            type_into(change, "password text", "Yeni Şifre", NEW_PASSWORD)
            type_into(change, "password text", "Yeni Şifre (Tekrar)", NEW_PASSWORD)
            press(change, "push button", "Değiştir")
            box, _ = st.message("Onaylıyor musunuz")
            answer(box, "Evet")
            box, _ = st.message("Şifreniz başarı ile değiştirildi")
            answer(box, "Tamam")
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
