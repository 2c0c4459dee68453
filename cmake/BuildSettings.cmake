# Build settings: values a packager sets at configure time (-DNAME=value).
# Empty defaults mean "not configured"; the features that use them say so at run time.
# Each setting is compiled into the target that needs it with
# target_compile_definitions(<target> PRIVATE NAME="${NAME}").

# Account service (Supabase Auth). Both empty = accounts are "not configured".
set(QUORVEL_SUPABASE_URL "" CACHE STRING "Default Supabase project URL (https://<project>.supabase.co)")
set(QUORVEL_SUPABASE_ANON_KEY "" CACHE STRING "Default Supabase anon (public) key of that project")

# Application shell: update feed, product web site and analytics.
# Empty feed = update checks report that no feed is configured; empty site = the
# side menu's web links are disabled; empty analytics key = analytics stays off.
set(QUORVEL_UPDATE_FEED_URL "" CACHE STRING "Update feed address (https, JSON {\"version\": \"...\", \"url\": \"...\"})")
set(QUORVEL_WEBSITE_URL "" CACHE STRING "Product web site base address (https)")
# Empty download address = the guide's model download links are disabled.
set(QUORVEL_MODEL_DOWNLOAD_URL "" CACHE STRING "Address (https) holding the ready-made model files the guide links to")
set(QUORVEL_ANALYTICS_KEY "" CACHE STRING "Product analytics project key (empty = analytics off)")
set(QUORVEL_ANALYTICS_HOST "" CACHE STRING "Product analytics ingestion host (https)")
