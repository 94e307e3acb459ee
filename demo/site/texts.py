"""Text resources of the demo game site: the Turkish language table, the names library
and the word lists of the word filter.

Every key the loader module looks up is here: character creation messages, the page
bridge's news texts, the chat channel names that the word filter masks, and the titles the
performance module reads. The rest are ordinary game texts, so the table has the size and
shape of a real one.
"""

# (key, text). Texts may hold numbered placeholders ("{0}"), "\\n" for a line break and a
# trailing "## comment".
LANGUAGE_ENTRIES = [
    # The login queue screen
    ("queue.LoginQueueView.estimating", "Hesaplanıyor"),
    ("queue.LoginQueueView.minutes", "  dakika"),
    # Character creation
    ("noviceII.node.AddUserNameFrame.describt01", "Ad 4-12 bayt; ç ğ ı ö ş ü 2 bayt"),
    ("noviceII.node.AddUserNameFrame.describt02", "Ad boş olamaz"),
    ("noviceII.node.AddUserNameFrame.describt03", "Ad çok kısa"),
    ("noviceII.node.AddUserNameFrame.describt04", "Ad en çok 12 bayt olabilir"),
    ("noviceII.node.AddUserNameFrame.describt05", "Bu ad kullanılamaz"),
    ("noviceII.view.AddUserNameFrame.checkNickErrorEvent2", "Bağlantı hatası, tekrar deneyin"),
    ("noviceII.view.AddUserNameFrame.randomName", "Rastgele ad"),
    ("noviceII.view.AddUserNameFrame.confirm", "Onayla"),
    ("noviceII.view.AddUserNameFrame.skipTutorial", "Eğitimi atla"),
    ("noviceII.view.ChooseView.title", "Kahramanını seç"),
    ("noviceII.view.ChooseView.warrior", "Savaşçı ## yakın dövüş"),
    ("noviceII.view.ChooseView.archer", "Okçu"),
    ("noviceII.view.ChooseView.mage", "Büyücü"),
    ("noviceII.view.ChooseView.describe", "Her kahramanın kendine özgü yetenekleri vardır.\\nSeçimini sonra değiştiremezsin."),
    ("noviceII.view.ChooseView.headTip", "{0}. yüz"),
    # Chat channels (masked between brackets by the word filter)
    ("zeltu.manager.FilterWordManager.Current", "Güncel"),
    ("chatII.datas.getChatChannelName.consortiaChannel", "Lonca"),
    ("chat.datas.getChatChannelName.TEAM", "Takım"),
    ("chat.view.PrivateChatFrame.title", "Özel"),
    ("chat.datas.getChatChannelName.SMALLBUGLE", "Küçük Boru"),
    ("chat.datas.getChatChannelName.BIGBUGLE", "Büyük Boru"),
    ("zeltu.manager.FilterWordManager.OutAreaBigBugle", "Bölge Borusu"),
    ("chat.view.ChatInput.tooFast", "Çok hızlı yazıyorsun, {0} saniye bekle"),
    ("chat.view.ChatInput.forbidden", "Mesajın uygunsuz sözcükler içeriyor"),
    ("chat.view.ChatInput.empty", "Boş mesaj gönderilemez"),
    ("chat.view.PrivateChatFrame.offline", "{0} şu an çevrim dışı"),
    # Page bridge
    ("manager.ExternalInterfaceManager.newsTitle", "Haberler"),
    ("manager.ExternalInterfaceManager.newsContent", "Haber no: "),
    ("manager.ExternalInterfaceManager.leaveConfirm", "Oyundan çıkmak istediğine emin misin?"),
    # Settings and the city interface
    ("setting.SettingFrame.title", "Ayarlar"),
    ("setting.SettingFrame.sound", "Ses"),
    ("setting.SettingFrame.music", "Müzik"),
    ("setting.SettingFrame.effects", "Efektler"),
    ("setting.SettingFrame.quality", "Görüntü kalitesi"),
    ("mainBar.SmallMapBar.FullScreenBtnTip", "Tam ekran"),
    ("mainBar.SmallMapBar.NormalScreenBtnTip", "Normal ekran"),
    ("mainBar.SmallMapBar.worldMap", "Dünya haritası"),
    ("mainBar.ChatBar.send", "Gönder"),
    ("ui.queuebar.QueueBar.title", "Yapım sırası"),
    ("ui.tasktracebar.TaskTraceBar.title", "Görevler"),
    ("outercity.BossInfo.bossTimeTxt", "Boss {0} sonra"),
    ("outercity.BossInfo.bossDead", "{0} yenildi! Son vuruş: {1}"),
    # Loading and connection
    ("loading.MainLoading.tip01", "İpucu: Lonca üyeleriyle birlikte zindanlara gir."),
    ("loading.MainLoading.tip02", "İpucu: Her gün giriş yaparak ödül topla."),
    ("loading.MainLoading.tip03", "İpucu: Eşyalarını demirciye götürerek güçlendir."),
    ("loading.MainLoading.tip04", "İpucu: Şehir surlarını yükseltmek saldırılara karşı korur."),
    ("loading.MainLoading.loadingRes", "Kaynaklar yükleniyor... %{0}"),
    ("loading.MainLoading.netTips", "Bağlantı yavaş görünüyor, lütfen bekleyin"),
    ("login.queue.place", "Giriş sırası: {0}. sıradasın, tahmini bekleme {1} dakika"),
    ("login.queue.full", "Sunucu dolu, lütfen daha sonra tekrar deneyin"),
    ("login.result.forbid", "Hesabın geçici olarak kapatıldı"),
    ("login.result.error", "Giriş başarısız: {0}"),
    ("socket.close", "Sunucuyla bağlantı kesildi"),
    ("socket.reconnect", "Yeniden bağlanılıyor ({0}/{1})"),
    # Game texts
    ("item.quality.1", "Sıradan"),
    ("item.quality.2", "İyi"),
    ("item.quality.3", "Nadir"),
    ("item.quality.4", "Destansı"),
    ("item.quality.5", "Efsanevi"),
    ("item.bag.full", "Çantan dolu"),
    ("item.sell.confirm", "{0} eşyasını {1} altına satmak istiyor musun?"),
    ("shop.buy.noGold", "Yeterli altının yok"),
    ("shop.buy.ok", "{0} satın alındı"),
    ("consortia.create.title", "Lonca kur"),
    ("consortia.create.cost", "Lonca kurmak {0} altın tutar"),
    ("consortia.member.joined", "{0} loncaya katıldı"),
    ("consortia.member.left", "{0} loncadan ayrıldı"),
    ("team.invite", "{0} seni takıma davet ediyor"),
    ("team.full", "Takım dolu"),
    ("battle.result.win", "Zafer!"),
    ("battle.result.lose", "Yenilgi"),
    ("battle.result.exp", "{0} deneyim kazandın"),
    ("battle.skill.cooldown", "Yetenek hazır değil"),
    ("castle.building.upgrade", "{0} seviye {1} oldu"),
    ("castle.building.busy", "İnşaatçıların hepsi meşgul"),
    ("castle.resource.wood", "Odun"),
    ("castle.resource.stone", "Taş"),
    ("castle.resource.iron", "Demir"),
    ("castle.resource.food", "Yiyecek"),
    ("task.accept", "Görev kabul edildi: {0}"),
    ("task.complete", "Görev tamamlandı: {0}"),
    ("task.reward", "Ödül: {0} altın, {1} deneyim"),
    ("friend.add", "{0} arkadaş listene eklendi"),
    ("friend.online", "{0} oyuna girdi"),
    ("mail.new", "Yeni mektubun var"),
    ("mail.sent", "Mektup gönderildi"),
    ("vip.level", "VIP {0}"),
    ("time.days", "{0} gün"),
    ("time.hours", "{0} saat"),
    ("time.minutes", "{0} dakika"),
    ("time.seconds", "{0} saniye"),
    ("common.ok", "Tamam"),
    ("common.cancel", "Vazgeç"),
    ("common.close", "Kapat"),
    ("common.yes", "Evet"),
    ("common.no", "Hayır"),
    # Rules shown by the demo's own checks
    ("demo.greeting", "Merhaba {0}, {1} mesajın var ## selam"),
    ("demo.twoLines", "birinci satır\\nikinci satır"),
]

FAMILY_NAMES = """
Yılmaz Kaya Demir Şahin Çelik Yıldız Yıldırım Öztürk Aydın Özdemir Arslan Doğan Kılıç Aslan
Çetin Kara Koç Kurt Özkan Şimşek Polat Özcan Korkmaz Çakır Erdoğan Yavuz Can Acar Şen Aktaş
Güler Yalçın Güneş Bozkurt Bulut Keskin Ünal Turan Gül Özer Işık Kaplan Avcı Sarı Tekin Taş
Köse Yüksel Ateş Aktürk Kalkan Karaca Uçar Er Aksoy Tunç Bayram Başaran Durmaz Sevim Coşkun
Karakaya Altun Kahraman Duman Tuna Güven Aydemir Bilgin Oral Akın Erdem Uysal Özbek Sönmez
Çiftçi Akgül Karataş Ekinci Gündoğdu Soylu Altıntaş Demirci Türkmen Elmas Toprak Yücel Gündüz
Ay Akbulut Baysal Sezer Atalay Dağ Savaş Cengiz Akar Ünlü Taşkın Karadağ Oğuz Tosun Ergin
Sarıkaya Özgür Aydoğan Kocabaş Eren Bal Boz Yaman Karakuş Durak Ceylan Orhan Tan Altay Yazıcı
Çınar Yurt Köksal Akçay Kurtuluş Aslantaş Bingöl Erol Esen Gök Gökçe Karahan Kılınç Mutlu
Önal Özen Sağlam Sevinç Tatlı Temiz Topal Türk Uslu Yiğit Zengin Akdoğan Alkan Bağcı Balcı
Bektaş Bozdağ Canpolat Dinç Dündar Emir Ertürk Gedik Gezer Göktaş Gümüş Hoca İnce İpek Kandemir
Karabulut Kayhan Kazan Koçak Metin Nalbant Okur Öner Örnek Pehlivan Saraç Sungur Şeker Tatar
Tezcan Uğur Varol Yağız Yaşar Yeşil Yurdakul Zorlu Akyüz Başar Çamlı Deniz Eker Fırat Gür
Kervan Kösem Oruç Özdil Sayın Serin Tuzcu Ulusoy Yalın Yetkin Zeybek Akkaya Alpay Bora Cömert
""".split()

GIVEN_FEMALE = """
Ayşe Fatma Emine Hatice Zeynep Elif Meryem Şerife Sultan Zehra Hanife Merve Havva Zeliha Esra
Özlem Hülya Yasemin Leyla Derya Selin Ebru Gamze Büşra Kübra Tuğba Sibel Aslı Ceren Defne Ece
Ela Eylül Gizem Irmak İpek Melis Naz Pınar Sena Tuana Yağmur Zerrin Beren Dilara Duru Ada Asya
Azra Beril Damla Deniz Dilek Esin Feride Filiz Gül Gülay Gülsüm Hande Handan Hilal İlknur İrem
Kader Lale Melek Meltem Mine Nazlı Nesrin Nilay Nur Nurcan Öykü Pelin Reyhan Rüya Saadet Seda
Selda Serap Sevgi Sevim Songül Şebnem Şule Tülay Ümran Yeliz Yeşim Zuhal Ayla Aysel Bahar Begüm
Belgin Berna Burcu Canan Cansu Çağla Çiğdem Didem Ezgi Fadime Gonca Güler Gülşen Hacer Işıl
Jale Kevser Lütfiye Mehtap Melike Müge Nalan Neslihan Nihan Nilüfer Oya Rabia Rukiye Sevda
Sinem Şeyma Tuba Tülin Vildan Yaprak Yıldız Zekiye Zümra Alara Almila Eda Feyza Hazal Helin
""".split()

GIVEN_MALE = """
Mehmet Mustafa Ahmet Ali Hüseyin Hasan İbrahim İsmail Osman Yusuf Murat Ömer Ramazan Halil
Süleyman Abdullah Mahmut Salih Recep Kemal Emre Burak Kerem Tolga Can Cem Deniz Efe Eren Ege
Emir Arda Alp Alper Baran Barış Batuhan Berk Berkay Bora Burhan Caner Cihan Çağan Çağrı Doğan
Doruk Egemen Emin Engin Enes Erdem Erkan Eymen Fatih Ferhat Furkan Gökhan Görkem Güven Hakan
Halit Harun Hüsnü İlker İlhan Kaan Kadir Kağan Kutay Levent Mert Metin Necati Oğuz Okan Onur
Orhan Ozan Özgür Rüzgar Sarp Selim Semih Serkan Sinan Şahin Şükrü Tamer Tarık Taylan Tuncay
Tuna Turgut Ufuk Uğur Umut Utku Volkan Yağız Yasin Yavuz Yiğit Yunus Zafer Ziya Aras Atakan
Aydın Bülent Cengiz Coşkun Çetin Davut Erol Ercan Ertuğrul Fikret Gürkan Ilgaz İlyas Kartal
Koray Korhan Mazlum Nihat Oktay Polat Rıza Sadık Sefa Sertaç Şenol Talha Tayfun Timur Toprak
""".split()

# Characters forbidden in names.
UNABLE_CHARS = "<>&\"'%|\\/;:,.!?@#$^*()[]{}=+~`"
# Words forbidden in names: staff titles and reserved names, Turkish and English.
NAME_WORDS = [
    "admin", "administrator", "gm", "gamemaster", "moderator", "destek", "support",
    "yönetici", "yonetici", "yetkili", "operatör", "operator", "sistem", "system", "vorna",
    "sunucu", "server", "resmi", "official", "hesap", "account", "satıcı",
]
# Words forbidden in chat, Turkish and English.
CHAT_WORDS = [
    "bad", "kötü", "küfür", "aptal", "salak", "gerizekalı", "ahmak", "şerefsiz",
    "idiot", "stupid", "moron", "dumb", "loser", "scam", "dolandırıcı", "hack", "exploit",
    "şifreni ver", "give me your password", "free gold", "bedava altın", "kahrolası",
]
# Agent words: selling, cheating and outside offers.
AGENT_WORDS = [
    "hile", "bot", "satılık", "satilik", "ucuz altın", "cheap gold", "buy gold", "gold seller",
    "hesap satışı", "account for sale", "powerleveling", "www.", ".com", "discord.gg",
]


def language_text(extra=()):
    lines = ["# vorna demo language table (tr)",
             "# key:text; \\n is a line break, ## starts a comment", ""]
    for key, text in list(LANGUAGE_ENTRIES) + list(extra):
        lines.append(f"{key}:{text}")
    return "\n".join(lines) + "\n"


def names_text():
    return "\n".join([
        "# family names, female given names, male given names",
        "# one list per line, separated by commas",
        ",".join(FAMILY_NAMES),
        ",".join(GIVEN_FEMALE),
        ",".join(GIVEN_MALE),
    ]) + "\n"


def dirty_text():
    return "\n".join([UNABLE_CHARS, "|".join(NAME_WORDS), "|".join(CHAT_WORDS)]) + "\n"


def proxy_text():
    return "|".join(AGENT_WORDS) + "\n"
