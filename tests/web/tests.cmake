# The web page's tests in Chromium (registered below).
